// The converter's command line: reading its five fields, checking them, converting.
#include "converter/app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/app/program.h"
#include "converter/app/shell_command.h"
#include "converter/books/gnucash_book.h"
#include "converter/engine/calendar.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/number_scan.h"
#include "platform/kernel/dospath.h"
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

// "%d" into a 16-bit integer; nullptr when there is none. A number that a 16-bit integer
// cannot hold is read whole and marked, never wrapped into some other number.
const char* ReadInteger(const char* p, const char* end, std::int16_t& value, bool& inRange) {
  const engine::IntegerScan number = engine::ScanInteger(p, end);
  if (!number.matched) return nullptr;
  value = number.low16;
  const char* digit = engine::SkipWhiteSpace(p, end);
  const bool negative = digit < end && *digit == '-';
  if (digit < end && (*digit == '+' || *digit == '-')) ++digit;
  long magnitude = 0;
  for (; digit < number.end && magnitude <= 32768; ++digit) magnitude = magnitude * 10 + (*digit - '0');
  if (magnitude > (negative ? 32768 : 32767)) inRange = false;
  return number.end;
}

// The format named by the type word: "AOL" is looked for first, then "CIS", then "DOW".
engine::ConversionType TypeOfWord(const char* word) {
  for (const engine::ConversionTypeInfo& info : engine::ConversionTypes)
    if (std::strstr(word, info.commandLineWord)) return info.type;
  return 0;
}

void Tell(HWND owner, const std::string& message, UINT icon) {
  MessageBox(owner, message.c_str(), ProgramName, MB_OK | icon);
}

// The price file's own date, when it states one that differs from the date given: said on
// standard error, and the conversion goes on with the date given, which the user may mean.
void MentionStatedDate(const engine::ConversionTypeInfo& info, const char* path, engine::CalendarDate given) {
  if (!info.statedDate) return;
  const std::optional<engine::CalendarDate> stated = info.statedDate(path);
  if (!stated || *stated == given) return;
  std::fprintf(stderr, "Pricemill: %s is dated %d/%d/%d; converting it with the date given, %d/%d/%d\n",
               ShownAsText(path).c_str(), stated->month, stated->day, stated->year, given.month, given.day,
               given.year);
}

}  // namespace

int ReadCommandLineFields(const char* text, CommandLineFields& fields) {
  const char* const end = text + std::strlen(text);
  const char* p = ReadWord(text, end, fields.typeWord, sizeof fields.typeWord);
  if (!p) return 0;
  fields.dateInRange = true;
  std::int16_t* numbers[] = {&fields.month, &fields.day, &fields.year};
  for (int i = 0; i < 3; ++i) {
    p = ReadInteger(p, end, *numbers[i], fields.dateInRange);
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

void ShowCommandLineFormatError(HWND owner, const char* why) {
  std::string text = "Bad command line option format.  See Online Help for details.";
  if (why) text.append("\n").append(why);
  Tell(owner, text, MB_ICONEXCLAMATION);
}

std::string ConversionFailureText(const std::string& file, const std::string& why) {
  std::string text = "File either does not exist or conversion failed\n";
  if (!file.empty()) text.append(ShownAsText(file)).append(": ");
  return text.append(why);
}

std::string PathTooLongText(const std::string& path) {
  std::string start = path.substr(0, win16::Utf8PrefixLength(path, 60));
  start.append("…");
  return ConversionFailureText(start, "the path is too long (more than 1023 bytes)");
}

void ShowPathTooLong(HWND owner, const std::string& path) { Tell(owner, PathTooLongText(path), 0); }

namespace {

// What an into-journal conversion added, said on standard error: nothing at all is no failure.
void SayWhatWasAdded(const engine::ConversionOutput& output, const engine::ConversionResult& result) {
  if (output.into.empty()) return;
  std::fprintf(stderr, "Pricemill: %s: %llu %s %s, %llu there already%s\n", ShownAsText(*result).c_str(),
               static_cast<unsigned long long>(result.added), result.added == 1 ? "price" : "prices",
               output.dryRun ? "would be added" : "added",
               static_cast<unsigned long long>(result.alreadyHeld),
               output.dryRun ? "; nothing was written" : "");
}

// What a conversion into a GnuCash book did: a line for each price the book has with another
// value, then what was added and there already, and the securities made.
void SayWhatTheBookTook(const engine::ConversionOutput& output, const engine::ConversionResult& result,
                        const books::BookOutcome& outcome) {
  const std::string book = ShownAsText(*result);
  for (const std::string& conflict : outcome.conflicts)
    std::fprintf(stderr, "Pricemill: %s: %s\n", book.c_str(), ShownAsText(conflict).c_str());
  std::string made;
  for (const std::string& name : outcome.created) made += (made.empty() ? "" : ", ") + ShownAsText(name);
  made = made.empty() ? "no security made" : (output.dryRun ? "would be made: " : "made: ") + made;
  std::fprintf(stderr, "Pricemill: %s: %llu %s %s, %llu there already; %s%s\n", book.c_str(),
               static_cast<unsigned long long>(outcome.added), outcome.added == 1 ? "price" : "prices",
               output.dryRun ? "would be added" : "added", static_cast<unsigned long long>(outcome.already),
               made.c_str(), output.dryRun ? "; nothing was written" : "");
}

}  // namespace

int RunCommandLine(HWND owner, char* commandLine, const std::string& wholePath,
                   const engine::ConversionOutput& output, const std::vector<std::string>& moreFiles) {
  // The fields are read from the text as given, so that the path keeps its letter case and
  // names the very file the user wrote; only the format word is read upper-cased.
  CommandLineFields fields{};
  const int read = ReadCommandLineFields(commandLine, fields);
  for (char* p = commandLine; *p; ++p) *p = win16::AsciiUpper(*p);
  if (read < 5) {
    ShowCommandLineFormatError(owner);
    return 0;
  }
  for (char* p = fields.typeWord; *p; ++p) *p = win16::AsciiUpper(*p);
  // The shell's argument is part of the command line, which fits its buffer: so does it.
  if (!wholePath.empty() && wholePath.size() < sizeof fields.sourcePath)
    std::memcpy(fields.sourcePath, wholePath.c_str(), wholePath.size() + 1);
  const engine::ConversionType type = TypeOfWord(fields.typeWord);
  // The date with its full year: the command line's short year is 19xx.
  const engine::CalendarDate date{fields.month, fields.day,
                                  engine::FullYear(fields.year, engine::ShortYears::In1900s)};
  // The modern forms write the year with four digits, which is all their readers take.
  const bool modernForm = output.style.form != engine::OutputForm::Csv;
  if (!fields.dateInRange || !engine::IsValidDate(fields.month, fields.day, fields.year) ||
      (modernForm && date.year > 9999)) {
    Tell(owner, "Invalid date specified on command line", 0);
    return 0;
  }
  const engine::ConversionTypeInfo* info = engine::FindConversionType(type);
  if (!info) {
    Tell(owner, "Unrecognized conversion type specified on command line", 0);
    return 0;
  }
  std::vector<std::string> files = {fields.sourcePath};
  files.insert(files.end(), moreFiles.begin(), moreFiles.end());
  // The path becomes the next proposal for its format whatever the conversion's outcome:
  // the whole path, so that it names the same file from wherever the window is started.
  const std::string remembered = win16::AbsoluteDosPath(files.back());
  if (remembered.size() < win16::kPathCapacity)
    WritePrivateProfileString(kSectionDefaults, info->settingsKey, remembered.c_str(), kSettingsFile);
  for (const std::string& file : files) MentionStatedDate(*info, file.c_str(), date);
  // Into a GnuCash book: all of them, or nothing.
  if (output.style.form == engine::OutputForm::GnuCash && !output.into.empty()) {
    const std::vector<std::string_view> sources(files.begin(), files.end());
    books::BookOutcome outcome;
    const engine::ConversionResult result = books::ConvertIntoBook(type, sources, date, output, outcome);
    if (!result) {
      Tell(owner, ConversionFailureText(result.file, result.failure), 0);
      return 0;
    }
    SayWhatTheBookTook(output, result, outcome);
    return 1;
  }
  // Into one output or journal: all of them, or nothing.
  if (files.size() > 1 && (!output.path.empty() || !output.into.empty())) {
    const std::vector<std::string_view> sources(files.begin(), files.end());
    const engine::ConversionResult result = engine::ConvertFiles(type, sources, date, output);
    if (!result) {
      Tell(owner, ConversionFailureText(result.file, result.failure), 0);
      return 0;
    }
    SayWhatWasAdded(output, result);
    return 1;
  }
  // Each beside itself: a file that fails is named, and the others still convert.
  bool all = true;
  for (const std::string& file : files) {
    const engine::ConversionResult result = info->convert(file, date, output);
    if (!result) {
      Tell(owner, ConversionFailureText(result.file, result.failure), 0);
      all = false;
      continue;
    }
    SayWhatWasAdded(output, result);
  }
  return all ? 1 : 0;
}
