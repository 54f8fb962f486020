// The converter's command line: reading its five fields, checking them, converting.
#include "converter/app/command_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "converter/app/program.h"
#include "converter/engine/calendar.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/number_scan.h"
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

int RunCommandLine(HWND owner, char* commandLine, const std::string& wholePath,
                   const engine::ConversionOutput& output) {
  for (char* p = commandLine; *p; ++p) *p = win16::AsciiUpper(*p);

  CommandLineFields fields{};
  if (ReadCommandLineFields(commandLine, fields) < 5) {
    ShowCommandLineFormatError(owner);
    return 0;
  }
  // The shell's argument is part of the command line, which fits its buffer: so does it.
  if (!wholePath.empty() && wholePath.size() < sizeof fields.sourcePath) {
    for (size_t i = 0; i <= wholePath.size(); ++i)
      fields.sourcePath[i] = win16::AsciiUpper(wholePath.c_str()[i]);
  }
  const engine::ConversionType type = TypeOfWord(fields.typeWord);
  if (!engine::IsValidDate(fields.month, fields.day, fields.year)) {
    Tell(owner, "Invalid date specified on command line", 0);
    return 0;
  }
  engine::ConversionOutput to = output;
  to.style.fullDate = {fields.month, fields.day,
                       std::int16_t(fields.year < 100 ? 1900 + fields.year : fields.year)};
  engine::FoldYear(fields.year);
  const engine::ConversionTypeInfo* info = engine::FindConversionType(type);
  if (!info) {
    Tell(owner, "Unrecognized conversion type specified on command line", 0);
    return 0;
  }
  // The path becomes the next proposal for its format whatever the conversion's outcome.
  WritePrivateProfileString(kSectionDefaults, info->settingsKey, fields.sourcePath, kSettingsFile);
  const engine::CalendarDate date{fields.month, fields.day, fields.year};
  const bool modern = to.style.form != engine::OutputForm::Csv || !to.path.empty();
  if (!(modern ? info->convertTo(fields.sourcePath, date, to) : info->convert(fields.sourcePath, date))) {
    Tell(owner, "File either does not exist or conversion failed", 0);
    return 0;
  }
  return 1;
}
