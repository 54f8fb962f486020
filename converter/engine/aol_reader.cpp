// The America Online reader: the two column layouts and the three price forms.
#include "converter/engine/aol_reader.h"

#include <algorithm>
#include <cstring>

#include "converter/engine/convert.h"
#include "converter/engine/line_classes.h"
#include "converter/engine/number_scan.h"
#include "platform/kernel/text.h"

namespace engine {
namespace {

constexpr size_t kMaxTicker = 15;

// The first `c` in [p, end), or end. A source line's only newline, if it has one, is its
// last character, so a search that must stop at the newline may run to the end.
char* Find(char* p, char* end, char c) {
  if (p >= end) return end;
  void* found = std::memchr(p, c, size_t(end - p));
  return found ? static_cast<char*>(found) : end;
}

bool EndsAt(const char* p, const char* end) { return p == end || *p == '\n'; }

// The price field of a line in tab layout, which starts with the ticker and a tab: the third
// column, up to the next tab or to the end of the line. Blanks are ordinary characters here.
bool FindTabField(char* end, char* firstTab, char*& field, char*& fieldEnd) {
  char* secondTab = Find(firstTab + 1, end, '\t');  // after the second column, maybe empty
  if (secondTab == end) return false;
  field = secondTab + 1;
  if (EndsAt(field, end)) return false;
  fieldEnd = Find(field, end, '\t');
  return true;
}

// The price field of a line in space layout, where only blanks separate: after the first
// word, its blanks, the second word and its blanks. A single blank inside the field keeps a
// mixed number ("100 1/2") whole; two blanks end it.
bool FindSpaceField(char* end, char* firstBlank, char*& field, char*& fieldEnd) {
  char* p = firstBlank;
  while (p < end && *p == ' ') ++p;
  if (EndsAt(p, end)) return false;
  p = Find(p, end, ' ');  // past the second word
  if (p == end) return false;
  while (p < end && *p == ' ') ++p;
  if (EndsAt(p, end)) return false;
  field = p;
  char* blank = Find(field, end, ' ');
  if (blank == end) {
    fieldEnd = end;
  } else if (blank + 1 < end && blank[1] == ' ') {
    fieldEnd = blank;
  } else {
    fieldEnd = Find(blank + 1, end, ' ');
  }
  return true;
}

// Reads the field as "%d %d/%d" (mixed) or "%d/%d": the numerator's slash must follow its
// digits at once, and a zero denominator is refused.
bool ReadFraction(const char* p, const char* end, bool mixed, Price& price) {
  std::int16_t whole = 0;
  if (mixed) {
    const IntegerScan w = ScanInteger(p, end);
    if (!w.matched) return false;
    whole = w.low16;
    p = w.end;
  }
  const IntegerScan numerator = ScanInteger(p, end);
  if (!numerator.matched || numerator.end == end || *numerator.end != '/') return false;
  const IntegerScan denominator = ScanInteger(numerator.end + 1, end);
  if (!denominator.matched || denominator.low16 == 0) return false;
  // "%d/%d" is the quotient alone: 0/-4 stays -0, which adding a whole 0 would make +0.
  const double quotient = double(numerator.low16) / double(denominator.low16);
  const float value = float(mixed ? quotient + double(whole) : quotient);
  // As stated: whole + numerator / denominator, exactly.
  price =
      PriceFromFraction(std::int64_t(whole) * denominator.low16 + numerator.low16, denominator.low16, value);
  return true;
}

#if defined(__SSE2__)
// The common line in tab layout, decided from the masks of its first 32 bytes with no loop
// over its characters: a ticker of 1 to 15 characters and a tab, the second column and a
// tab, then a price column without a comma or a slash that begins with a decimal of at most
// five digits and three decimals. False when the general reading must decide.
bool TakeCommonTabLine(SourceLine line, PriceRecord& record) {
  const char* const text = line.text;
  constexpr unsigned kSeen = 32;  // the common line's price column ends within its first 32 bytes
  const LineClasses c = ClassifyLine<kSeen / 16>(text, line.length);
  // What ends the ticker: a blank, a tab, the newline or the line's end (the last two refuse).
  const std::uint64_t past = ~std::uint64_t(0) << std::min<size_t>(line.length, kSeen);
  const std::uint64_t top = std::uint64_t(1) << (kSeen - 1);  // a stop where nothing else is found
  const unsigned separator = unsigned(__builtin_ctzll(c.tab | c.space | c.newline | past | top));
  if (separator == 0 || separator > kMaxTicker || !((c.tab >> separator) & 1)) return false;
  const unsigned secondTab = unsigned(__builtin_ctzll((c.tab & ~std::uint64_t(0) << separator << 1) | top));
  const unsigned field = secondTab + 1;
  if (field >= kSeen - 1) return false;
  // The price column ends at the next tab or the line's end, within the bytes looked at.
  const unsigned fieldEnd = unsigned(__builtin_ctzll(((c.tab | past) & ~std::uint64_t(0) << field) | top));
  if (fieldEnd >= kSeen - 1) return false;
  const std::uint64_t column = (std::uint64_t(1) << fieldEnd) - (std::uint64_t(1) << field);
  if (c.other & column) return false;  // commas to remove, or a fraction
  const unsigned signed_ = unsigned((c.sign >> field) & 1);
  const unsigned number = field + signed_;
  const DigitRun run = DigitRunAt(c, number, column, fieldEnd);  // it ends by the column's end
  if (!run.plain || run.whole + run.decimals == 0 || run.whole > 5 || run.decimals > 3) return false;
  if (!ExactPriceOfDigits<float>(text + number, run.whole, run.decimals, (c.minus >> field) & 1,
                                 record.price))
    return false;
  record.ticker = std::string_view(text, separator);
  return true;
}
#endif

}  // namespace

bool TakeAolRecord(SourceLine line, PriceRecord& record) {
  char* const text = line.text;
  char* const end = text + line.length;
  if (line.length < 6) return false;
#if defined(__SSE2__)
  if (TakeCommonTabLine(line, record)) return true;
#endif
  if (text[0] == ' ' || text[0] == '\t' || text[0] == '\n') return false;

  // The ticker ends at the first blank or tab, which must lie among the first 16 characters.
  char* separator = text;
  const char* const lastSeparator = text + kMaxTicker;
  while (separator < end && separator <= lastSeparator && *separator != ' ' && *separator != '\t' &&
         *separator != '\n')
    ++separator;
  if (separator == end || separator > lastSeparator || *separator == '\n') return false;

  char* field;
  char* fieldEnd;
  const bool found = *separator == '\t' ? FindTabField(end, separator, field, fieldEnd)
                                        : FindSpaceField(end, separator, field, fieldEnd);
  if (!found) return false;

  // One look at the field, which is short, tells what it holds.
  bool comma = false, slash = false, blank = false;
  for (const char* p = field; p < fieldEnd; ++p) {
    comma |= *p == ',';
    slash |= *p == '/';
    blank |= *p == ' ';
  }
  // Thousands commas go, wherever they stand; the field closes up in place.
  if (comma) {
    char* out = field;
    for (const char* p = field; p < fieldEnd; ++p)
      if (*p != ',') *out++ = *p;
    fieldEnd = out;
  }
  if (!slash) {
    const DecimalText number = ScanDecimalText(field, fieldEnd);
    if (!number.matched || !PriceFromDecimal<float>(number, record.price)) return false;
  } else if (!ReadFraction(field, fieldEnd, blank, record.price)) {
    return false;
  }
  record.ticker = std::string_view(text, size_t(separator - text));
  return true;
}

bool AolReader::Prologue(SourceText& text) {
  SourceLine header;
  for (int i = 0; i < 3; ++i)
    if (!ReadSourceLine(text, header)) return false;
  return true;
}

std::optional<CalendarDate> StatedDateInHead(std::string_view head) {
  std::optional<CalendarDate> stated;
  for (int line = 0; line < 3 && !head.empty() && !stated; ++line) {
    const size_t end = std::min(head.find('\n'), head.size());
    std::string_view text = head.substr(0, end);
    head.remove_prefix(std::min(end + 1, head.size()));
    if (text.substr(0, 10) != "Portfolio:") continue;
    // The date is the first word that holds a slash.
    for (size_t at = 10; at < text.size();) {
      // Blanks and a line's carriage return part the words; a word ends at either.
      while (at < text.size() && (win16::IsBlank(text[at]) || text[at] == '\r')) ++at;
      const size_t wordEnd = std::min(text.find_first_of(" \t\r", at), text.size());
      const std::string_view word = text.substr(at, wordEnd - at);
      at = wordEnd;
      if (word.find('/') == std::string_view::npos) continue;
      CalendarDate date{};
      if (ParseDate(word, date)) stated = date;
      break;
    }
  }
  return stated;
}

std::optional<CalendarDate> ReadAolStatedDate(std::string_view sourcePath) {
  if (sourcePath.size() >= win16::kPathCapacity) return std::nullopt;
  const std::string path(sourcePath);
  const HFILE file = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return std::nullopt;
  // The portfolio's line is one of the three header lines: "Portfolio: NAME  01/15/96 16:02 ET".
  char head[3 * kSourceLineLimit + 2];
  const long long got = win16::ReadFileAt(file, 0, head, sizeof head);
  _lclose(file);
  return StatedDateInHead(std::string_view(head, got > 0 ? size_t(got) : 0));
}

ConversionResult ConvertAolFile(std::string_view sourcePath, CalendarDate date, const ConversionOutput& to) {
  return RunConversion(sourcePath, date, AolReader{}, to);
}

}  // namespace engine
