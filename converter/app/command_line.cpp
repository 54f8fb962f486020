// The converter's command line: reading its five fields, checking them, converting.
#include "converter/app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/app/program.h"
#include "converter/engine/calendar.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/number_scan.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

namespace {

// "%s" into a field of `size` bytes: the whole word is read, the first size - 1 characters
// kept. Gives where reading stopped, or nullptr when there is no word.
const char* ReadWord(const char* p, const char* end, char* field, size_t size) {
  const engine::WordScan word = engine::ScanWord(p, end);
  if (!word.matched) return nullptr;
  const size_t kept = std::min(size_t(word.end - word.begin), size - 1);
  std::memcpy(field, word.begin, kept);
  field[kept] = '\0';
  return word.end;
}

// "%d" into a 16-bit integer; nullptr when there is none.
const char* ReadInteger(const char* p, const char* end, std::int16_t& value) {
  const engine::IntegerScan number = engine::ScanInteger(p, end);
  if (!number.matched) return nullptr;
  value = number.low16;
  return number.end;
}

// The format named by the type word: "AOL" is looked for first, then "CIS", then "DOW".
engine::ConversionType TypeOfWord(const char* word) {
  for (const engine::ConversionTypeInfo& info : engine::ConversionTypes)
    if (std::strstr(word, info.commandLineWord)) return info.type;
  return 0;
}

void Tell(HWND owner, const char* message, UINT icon) {
  MessageBox(owner, message, ProgramName, MB_OK | icon);
}

}  // namespace

int ReadCommandLineFields(const char* text, CommandLineFields& fields) {
  const char* const end = text + std::strlen(text);
  const char* p = ReadWord(text, end, fields.typeWord, sizeof fields.typeWord);
  if (!p) return 0;
  std::int16_t* numbers[] = {&fields.month, &fields.day, &fields.year};
  for (int i = 0; i < 3; ++i) {
    p = ReadInteger(p, end, *numbers[i]);
    if (!p) return 1 + i;
  }
  return ReadWord(p, end, fields.sourcePath, sizeof fields.sourcePath) ? 5 : 4;
}

bool CopyCommandLine(const char* commandLine, char* text) {
  const size_t length = commandLine ? std::strlen(commandLine) : 0;
  text[0] = '\0';
  if (length >= size_t(kCommandLineSize)) return false;
  std::memcpy(text, commandLine ? commandLine : "", length + 1);
  return true;
}

void ShowCommandLineFormatError(HWND owner) {
  Tell(owner, "Bad command line option format.  See Online Help for details.", MB_ICONEXCLAMATION);
}

int RunCommandLine(HWND owner, char* commandLine, const std::string& wholePath) {
  for (char* p = commandLine; *p; ++p)
    *p = win16::AsciiUpper(*p);

  CommandLineFields fields{};
  if (ReadCommandLineFields(commandLine, fields) < 5) {
    ShowCommandLineFormatError(owner);
    return 0;
  }
  // The shell's argument is part of the command line, which fits its buffer: so does it.
  if (!wholePath.empty() && wholePath.size() < sizeof fields.sourcePath) {
    for (size_t i = 0; i <= wholePath.size(); ++i) fields.sourcePath[i] = win16::AsciiUpper(wholePath.c_str()[i]);
  }
  const engine::ConversionType type = TypeOfWord(fields.typeWord);
  if (!engine::IsValidDate(fields.month, fields.day, fields.year)) {
    Tell(owner, "Invalid date specified on command line", 0);
    return 0;
  }
  engine::FoldYear(fields.year);
  const engine::ConversionTypeInfo* info = engine::FindConversionType(type);
  if (!info) {
    Tell(owner, "Unrecognized conversion type specified on command line", 0);
    return 0;
  }
  // The path becomes the next proposal for its format whatever the conversion's outcome.
  WritePrivateProfileString(kSectionDefaults, info->settingsKey, fields.sourcePath, kSettingsFile);
  if (!info->convert(fields.sourcePath, engine::CalendarDate{fields.month, fields.day, fields.year})) {
    Tell(owner, "File either does not exist or conversion failed", 0);
    return 0;
  }
  return 1;
}

std::string PathArgument(const char* commandLine) {
  const std::vector<std::string>& arguments = win16::ProgramArguments();
  if (arguments.size() < 5 || !commandLine) return {};
  std::string joined = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) joined += ' ' + arguments[i];
  return joined == commandLine ? arguments[4] : std::string();
}

namespace {

void PrintUsage() {
  std::fputs(
      "Usage: prcmil [FORMAT MONTH DAY YEAR FILE]\n"
      "Turns a price file saved from America Online, CompuServe or Dow Jones into a CSV\n"
      "price file beside it (FILE with the extension .csv), which a personal-finance\n"
      "program imports as price history. Without arguments it opens its window.\n"
      "\n"
      "  FORMAT          a word containing AOL (America Online), CIS (CompuServe) or\n"
      "                  DOW (Dow Jones), in any letter case\n"
      "  MONTH DAY YEAR  the price date; the year in full (1996, 2000) or short (96)\n"
      "  FILE            the price file: a path of this machine, or a DOS path, where\n"
      "                  C: is your home directory and Z: the root\n"
      "  -h, --help      show this summary and end\n"
      "  -V, --version   show the program's version and end\n"
      "\n"
      "A conversion that succeeds prints nothing and ends with status 0. Anything wrong\n"
      "shows one message and then the window; with no display the message is one line\n"
      "on standard error and the status is 1.\n"
      "\n"
      "Examples:\n"
      "  prcmil aol 1 15 1996 ~/waol/prices.txt\n"
      "  prcmil dow 1 15 96 'c:\\djones\\prices.txt'\n"
      "\n",
      stdout);
  std::printf("Settings file: %s\n", win16::ProfilePath(kSettingsFile).c_str());
  char folder[sizeof HelpDirectory];
  FindHelpDirectory(folder);
  std::string help;
  if (win16::ResolveDosPath(win16::JoinDosPath(folder, "prcmil.hlp"), help) == win16::PathLookup::Found)
    std::printf("Help file:     %s\n", help.c_str());
  else
    std::printf("Help file:     none found (looked for %s)\n", win16::JoinDosPath(folder, "prcmil.hlp").c_str());
}

}  // namespace

int AnswerShellQuestion(const char* commandLine) {
  if (!commandLine) return -1;
  const std::string question = commandLine;
  if (question == "--help" || question == "-h") {
    PrintUsage();
  } else if (question == "--version" || question == "-V") {
    std::printf("prcmil (Pricemill) %s\n", kProgramVersion);
  } else {
    return -1;
  }
  // An answer that could not be written (a full disk, a closed pipe) is a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "prcmil: could not write the answer: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
