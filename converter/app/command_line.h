// The converter's unattended conversion: "prcmil aol 1 15 1996 c:\waol\prices.txt".
//
// Five fields separated by blanks: a type word (it selects the format by containing "AOL",
// "CIS" or "DOW"), month, day and year, and the source path. A conversion that succeeds
// shows nothing at all; every failure shows exactly one message box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/engine/output_form.h"
#include "platform/kernel/dospath.h"
#include "platform/user/windows.h"

// The command line's capacity, terminating NUL included: the layer's one capacity for a path
// or a command line. A longer one is refused, not cut: a cut path could name another file
// than the one given ("d.txt.old" cut to "d.txt").
inline constexpr int kCommandLineSize = int(win16::kPathCapacity);

// The five fields as read like "%s %d %d %d %s". The type word keeps at most 127 characters
// (a longer one is cut, and reading goes on after all of it); a number keeps its low 16 bits,
// and `dateInRange` is false when one of them did not fit 16 bits (65637 is no year 101).
struct CommandLineFields {
  char typeWord[128];
  std::int16_t month;
  std::int16_t day;
  std::int16_t year;
  bool dateInRange;
  char sourcePath[kCommandLineSize];
};

// Reads the fields of `text` in order and gives how many were read (0 to 5). Reading stops
// at the first field that is not there.
int ReadCommandLineFields(const char* text, CommandLineFields& fields);

// Copies the program's command line (null for none) into `text`, a buffer of
// kCommandLineSize bytes; false, with `text` empty, when it does not fit.
bool CopyCommandLine(const char* commandLine, char* text);

// Shows the message for a command line of the wrong form, owned by `owner`, with `why` on a
// second line when given.
void ShowCommandLineFormatError(HWND owner, const char* why = nullptr);

// Shows that the conversion failed because `path` is longer than any path can be.
void ShowPathTooLong(HWND owner, const std::string& path);

// The message of a failed conversion, as the command line and the conversion dialog show
// it: "File either does not exist or conversion failed" and, on a second line, the file it
// concerns (when there is one) and why.
std::string ConversionFailureText(const std::string& file, const std::string& why);

// The message of a path too long for any buffer: the failure, naming the path's beginning.
std::string PathTooLongText(const std::string& path);

// Reads `commandLine` (upper-casing it in place) and converts: 1 when the file was converted,
// 0 after showing why not (owned by `owner`, captioned with the program's name; a failed
// conversion names the file and the reason on a second line). The path is opened as written,
// in its letter case, and stored as the next proposal for its format before the conversion
// runs, whole and absolute (AbsoluteDosPath). A `wholePath` that is not empty is the source
// path in place of the fifth word (the shell's argument, shell_command.h). The records are
// written as `output` says (in the CSV record beside the source, by default), with the date
// given, a short year read as 19xx. A date field that 16 bits cannot hold, or a year past
// 9999 in a modern form, is an invalid date. When the price file states a date of its own
// that differs, standard error says so. `moreFiles` are further files to convert with the
// same format and date: each beside itself, or all into the one output or journal that
// `output` names; each that fails is named, and the others still convert beside
// themselves; 1 only when every one converted. The path remembered is the last file's.
int RunCommandLine(HWND owner, char* commandLine, const std::string& wholePath = {},
                   const engine::ConversionOutput& output = {},
                   const std::vector<std::string>& moreFiles = {});
