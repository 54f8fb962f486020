// What one conversion gives its caller: the file written, or the reason there is none.
#pragma once

#include <cstdint>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace engine {

struct ConversionResult {
  // The output written: its path as the caller named its folder, with the file's own name as
  // it stands on the disk ("data/aol.csv" for a source "data/AOL.TXT"), or "-" for standard
  // output. None when the conversion failed.
  std::optional<std::string> path;
  // When it failed: the file the failure concerns (the source, or the output) and why, as a
  // phrase for a second line under the caller's message ("no prices found").
  std::string file;
  std::string failure;
  // Into a journal (ConversionOutput::into): the records added, and those it held already.
  std::uint64_t added = 0, alreadyHeld = 0;
  // With ConversionOutput::keepRecords: every record, in order, as the form writes it.
  std::string records = {};

  explicit operator bool() const { return path.has_value(); }
  const std::string& operator*() const { return *path; }
  const std::string* operator->() const { return &*path; }
  friend bool operator==(const ConversionResult& r, std::string_view written) {
    return r.path && *r.path == written;
  }
};

// As a test's failure shows it: the path, or the file and why not.
inline std::ostream& operator<<(std::ostream& out, const ConversionResult& r) {
  return r.path ? out << *r.path : out << "failed: " << r.file << ": " << r.failure;
}

// The result of a conversion that failed on `file` for `why`.
inline ConversionResult ConversionFailed(std::string_view file, std::string why) {
  return {std::nullopt, std::string(file), std::move(why)};
}

}  // namespace engine
