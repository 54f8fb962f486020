// The three conversions: a price file in, a CSV price file beside it out, or the same
// prices in another form or place.
//
// Each takes the source path (a DOS or host path of 5 to 1023 characters), the price date
// with its full year (the CSV record folds it: 1996 is written 96), and where and in which
// form to write (by default the CSV price file beside the source, with the same name and
// the extension ".csv"); it gives the path written ("-" for standard output), or why there
// is none: the path was refused, the source could not be opened or read, it looks like a file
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

ConversionResult ConvertAolFile(std::string_view sourcePath, CalendarDate date,
                                const ConversionOutput& to = {});
ConversionResult ConvertCompuServeFile(std::string_view sourcePath, CalendarDate date,
                                       const ConversionOutput& to = {});
ConversionResult ConvertDowJonesFile(std::string_view sourcePath, CalendarDate date,
                                     const ConversionOutput& to = {});

// The price date that the file at `sourcePath` states for itself, with its full year (an
// America Online portfolio's line: "Portfolio: RETIREMENT    01/15/96 16:02 ET" gives 1, 15,
// 1996; a two-digit year read as the conversion dialog reads one), or nothing when it states
// none or cannot be read.
std::optional<CalendarDate> ReadAolStatedDate(std::string_view sourcePath);

}  // namespace engine
