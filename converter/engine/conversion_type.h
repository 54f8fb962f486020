// The three source formats and what the converter selects by them outside its windows.
//
// One row per format: its conversion, its command-line word, its settings key and default
// source path, and the texts of its conversion dialog and help topic. The command line,
// the settings and the conversion dialog take these values from this table alone. The menu
// command and accelerator key of each format are the window's resources, not rows here:
// they live with the menu and the accelerator table in converter/app/resources.*, as a
// resource script holds them, and the main window's command handling maps each command to
// its ConversionType there; the engine, which builds without windows, knows no keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "converter/engine/calendar.h"
#include "converter/engine/conversion_result.h"
#include "converter/engine/output_form.h"

namespace engine {

// The source format: 1 America Online, 2 CompuServe, 3 Dow Jones.
using ConversionType = std::int16_t;
inline constexpr ConversionType kAmericaOnline = 1;
inline constexpr ConversionType kCompuServe = 2;
inline constexpr ConversionType kDowJones = 3;

// A conversion (convert.h): the source path, the price date with its full year and where
// to write in; the path written out, or why nothing was.
using ConversionOperation = ConversionResult (*)(std::string_view sourcePath, CalendarDate date,
                                                 const ConversionOutput& to);

// The price date a source file states for itself, with its full year, or nothing.
using StatedDateOperation = std::optional<CalendarDate> (*)(std::string_view sourcePath);

struct ConversionTypeInfo {
  ConversionType type;
  ConversionOperation convert;
  StatedDateOperation statedDate;  // nullptr for a format whose files state no date
  const char* commandLineWord;
  const char* settingsKey;  // in section "defaults" of prcmil.ini
  const char* defaultSourcePath;
  const char* dialogCaption;
  const char* browseTitle;
  const char* helpKeyword;
};

// The rows in order of ConversionType, 1 to 3.
extern const ConversionTypeInfo ConversionTypes[3];

// The row of `type`, or nullptr when it is none of the three.
const ConversionTypeInfo* FindConversionType(ConversionType type);

// The files at `sources`, all of format `type`, converted in order into the one output or
// journal that `to` names, which is written only when every file converted.
ConversionResult ConvertFiles(ConversionType type, std::span<const std::string_view> sources,
                              CalendarDate date, const ConversionOutput& to);

}  // namespace engine
