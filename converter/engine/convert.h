// The three conversions: a price file in, a CSV price file beside it out.
//
// Each takes the source path (a DOS or host path of 5 to 48 characters) and the price date
// with its year already folded, and gives the path of the CSV price file, or nothing when
// the conversion failed: the path was refused, the source could not be opened or read, the
// output could not be created or written, or the output would be the source itself. A
// conversion that wrote no record still succeeds. The engine shows nothing; the wording of
// success and failure is its callers'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "converter/engine/calendar.h"
#include "converter/engine/output_form.h"

namespace engine {

std::optional<std::string> ConvertAolFile(std::string_view sourcePath, CalendarDate date);
std::optional<std::string> ConvertCompuServeFile(std::string_view sourcePath, CalendarDate date);
std::optional<std::string> ConvertDowJonesFile(std::string_view sourcePath, CalendarDate date);

// The same, written where and in the form that `to` says; the path given back is the one
// written (or "-" for standard output).
std::optional<std::string> ConvertAolFileTo(std::string_view sourcePath, CalendarDate date,
                                            const ConversionOutput& to);
std::optional<std::string> ConvertCompuServeFileTo(std::string_view sourcePath, CalendarDate date,
                                                   const ConversionOutput& to);
std::optional<std::string> ConvertDowJonesFileTo(std::string_view sourcePath, CalendarDate date,
                                                 const ConversionOutput& to);

}  // namespace engine
