// The converter's unattended conversion: "prcmil aol 1 15 1996 c:\waol\prices.txt".
//
// Five fields separated by blanks: a type word (it selects the format by containing "AOL",
// "CIS" or "DOW"), month, day and year, and the source path. A conversion that succeeds
// shows nothing at all; every failure shows exactly one message box.
#pragma once

#include <cstdint>
#include <string>

#include "converter/engine/output_form.h"
#include "platform/user/windows.h"

// The command line's capacity, terminating NUL included. A longer one is refused, not cut:
// a cut path could name another file than the one given ("d.txt.old" cut to "d.txt").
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

// Copies the program's command line (null for none) into `text`, a buffer of
// kCommandLineSize bytes; false, with `text` empty, when it does not fit.
bool CopyCommandLine(const char* commandLine, char* text);

// Shows the message for a command line of the wrong form, owned by `owner`.
void ShowCommandLineFormatError(HWND owner);

// Upper-cases `commandLine` in place, reads it and converts: 1 when the file was converted,
// 0 after showing why not (owned by `owner`, captioned with the program's name). The source
// path is stored as the next proposal for its format before the conversion runs. A
// `wholePath` that is not empty is the source path, upper-cased as the rest, in place of the
// fifth word (the shell's argument, shell_command.h). The records are written as `output`
// says (in the CSV record beside the source, by default); its style's full date is set here,
// from the date given, with a short year read as 19xx.
int RunCommandLine(HWND owner, char* commandLine, const std::string& wholePath = {},
                   const engine::ConversionOutput& output = {});
