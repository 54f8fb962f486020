// The three conversions: a price file in, a CSV price file beside it out.
//
// Each takes the source path (a DOS or host path of 5 to 1023 characters) and the price date
// with its year already folded, and gives the path of the CSV price file, or why there is
// none: the path was refused, the source could not be opened or read, it looks like a file
// of another service, it holds no price, the output could not be created or written, or the
// output would be the source itself. A conversion that fails leaves an earlier output as it
// was. The engine shows nothing; the wording of success and failure is its callers'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "converter/engine/calendar.h"
#include "converter/engine/conversion_result.h"
#include "converter/engine/output_form.h"

namespace engine {

ConversionResult ConvertAolFile(std::string_view sourcePath, CalendarDate date);
ConversionResult ConvertCompuServeFile(std::string_view sourcePath, CalendarDate date);
ConversionResult ConvertDowJonesFile(std::string_view sourcePath, CalendarDate date);

// The same, written where and in the form that `to` says; the path given back is the one
// written (or "-" for standard output).
ConversionResult ConvertAolFileTo(std::string_view sourcePath, CalendarDate date, const ConversionOutput& to);
ConversionResult ConvertCompuServeFileTo(std::string_view sourcePath, CalendarDate date,
                                         const ConversionOutput& to);
ConversionResult ConvertDowJonesFileTo(std::string_view sourcePath, CalendarDate date,
                                       const ConversionOutput& to);

// The price date that the file at `sourcePath` states for itself, with its full year (an
// America Online portfolio's line: "Portfolio: RETIREMENT    01/15/96 16:02 ET" gives 1, 15,
// 1996; a two-digit year read as the conversion dialog reads one), or nothing when it states
// none or cannot be read.
std::optional<CalendarDate> ReadAolStatedDate(std::string_view sourcePath);

}  // namespace engine
