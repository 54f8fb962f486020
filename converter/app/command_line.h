// The converter's unattended conversion: "prcmil aol 1 15 1996 c:\waol\prices.txt".
//
// Five fields separated by blanks: a type word (it selects the format by containing "AOL",
// "CIS" or "DOW"), month, day and year, and the source path. A conversion that succeeds
// shows nothing at all; every failure shows exactly one message box.
#pragma once

#include <cstdint>

#include "platform/user/windows.h"

// The command line's capacity, terminating NUL included; a longer one is cut.
inline constexpr int kCommandLineSize = 256;

// The five fields as read like "%s %d %d %d %s". The type word keeps at most 127 characters
// (a longer one is cut, and reading goes on after all of it); the numbers keep their low 16
// bits.
struct CommandLineFields {
  char typeWord[128];
  std::int16_t month;
  std::int16_t day;
  std::int16_t year;
  char sourcePath[kCommandLineSize];
};

// Reads the fields of `text` in order and gives how many were read (0 to 5). Reading stops
// at the first field that is not there.
int ReadCommandLineFields(const char* text, CommandLineFields& fields);

// Upper-cases `commandLine` in place, reads it and converts: 1 when the file was converted,
// 0 after showing why not (owned by `owner`, captioned with the program's name). The source
// path is stored as the next proposal for its format before the conversion runs.
int RunCommandLine(HWND owner, char* commandLine);
