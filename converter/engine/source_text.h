// Reading a price file as DOS text, one source line at a time.
//
// Carriage return and line feed together are one newline, a lone carriage return is an
// ordinary character, and Ctrl-Z (26) ends the text. A line is delivered with its newline,
// but never more than 124 characters at a time: a longer line of the file comes as several
// pieces, each examined by the readers as a line of its own. The text is read through one
// large buffer, and a line is handed out in place, so nothing is copied or allocated per line.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/kernel/wintypes.h"

namespace engine {

// The most characters one source line holds, its newline counted.
inline constexpr size_t kSourceLineLimit = 124;

// One source line: `text[length - 1]` is '\n' when the line of the file ended within it.
// The characters live in the source's buffer until the next ReadSourceLine, and a reader
// may change them in place.
struct SourceLine {
  char* text;
  size_t length;
};

class SourceText {
 public:
  explicit SourceText(HFILE file);
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;

  // True once a read of the file has failed; the text then ends where the failure was.
  bool failed() const { return failed_; }

 private:
  friend bool ReadSourceLine(SourceText& source, SourceLine& line);
  void Fill();

  HFILE file_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;  // first character not yet delivered
  size_t end_ = 0;    // end of the characters read
  bool exhausted_ = false;  // no more characters will come: end of file, Ctrl-Z or a failure
  bool failed_ = false;
};

// The next source line, or false at the end of the text (also after a read error).
bool ReadSourceLine(SourceText& source, SourceLine& line);

}  // namespace engine
