// The converter's unattended conversion: "prcmil aol 1 15 1996 c:\waol\prices.txt".
//
// Five fields separated by blanks: a type word (it selects the format by containing "AOL",
// "CIS" or "DOW"), month, day and year, and the source path. A conversion that succeeds
// shows nothing at all; every failure shows exactly one message box.
#pragma once

#include <cstdint>
#include <string>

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
// fifth word (PathArgument).
int RunCommandLine(HWND owner, char* commandLine, const std::string& wholePath = {});

// The source path as the shell gave it, blanks included: the fifth of the program's
// arguments when it was started with five or more and `commandLine` is theirs joined; else
// empty, and the path is the fifth word of the text.
std::string PathArgument(const char* commandLine);

// A shell user's questions, asked as the only argument: "--help" or "-h" prints the usage
// summary on standard output, "--version" or "-V" the program's name and version. Gives -1
// when `commandLine` is none of them; else the program's exit status, 0 once answered, 1
// when the answer could not be written; the program then ends without a window. A single
// word is never a conversion, so no command line changes meaning.
int AnswerShellQuestion(const char* commandLine);
