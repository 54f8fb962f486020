// The three source formats and everything the converter selects by them.
//
// One row per format: its conversion, its menu command and key, its command-line word, its
// settings key and default source path, and the texts of its dialogs and help. The windows,
// the command line and the settings all take their values from this one table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "converter/engine/calendar.h"

// The source format: 1 America Online, 2 CompuServe, 3 Dow Jones.
using ConversionType = std::int16_t;
inline constexpr ConversionType kAmericaOnline = 1;
inline constexpr ConversionType kCompuServe = 2;
inline constexpr ConversionType kDowJones = 3;

// A conversion: the source path and the price date (year already folded) in, the output
// path out, or nothing when the conversion failed.
using ConversionOperation = std::optional<std::string> (*)(std::string_view sourcePath,
                                                           CalendarDate date);

struct ConversionTypeInfo {
  ConversionType type;
  const char* sourceFormat;
  ConversionOperation convert;
  int menuCommand;            // also the accelerator's command
  int acceleratorKey;         // virtual-key code, no modifier
  const char* commandLineWord;
  const char* settingsKey;    // in section "defaults" of prcmil.ini
  const char* defaultSourcePath;
  const char* dialogCaption;
  const char* browseTitle;
  const char* helpKeyword;
};

// The rows in order of ConversionType, 1 to 3.
extern const ConversionTypeInfo ConversionTypes[3];

// The row of `type`, or nullptr when it is none of the three.
const ConversionTypeInfo* FindConversionType(ConversionType type);
