// The name of the CSV price file: the source's name with the extension ".csv".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The output path for `sourcePath`, or nothing when the source path has fewer than 5 or more
// than 1023 characters. A dot among the last four characters, after the last "\" or "/",
// starts the extension, which is replaced (a.b.c gives a.b.csv, prices.text gives
// prices.text.csv, c:\dl.new\prices gives c:\dl.new\prices.csv, q.d/p gives q.d/p.csv).
// Without such a dot ".csv" is appended. The result names a file in the source's directory.
std::optional<std::string> MakeCsvPath(std::string_view sourcePath);

// The same rule with another extension (".ledger" in place of ".csv").
std::optional<std::string> MakeOutputPath(std::string_view sourcePath, std::string_view extension);

}  // namespace engine
