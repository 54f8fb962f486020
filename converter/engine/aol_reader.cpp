// The America Online reader: the two column layouts and the three price forms.
#include "converter/engine/aol_reader.h"

#include <cmath>

#include "converter/engine/convert.h"
#include "converter/engine/number_scan.h"

namespace engine {
namespace {

constexpr size_t kMaxTicker = 15;

// Finds `c` in [p, end), or gives end.
char* Find(char* p, char* end, char c) {
  while (p < end && *p != c) ++p;
  return p;
}

// The price field of a line in tab layout, which starts with the ticker and a tab: the third
// column, up to the next tab or to the end of the line. Blanks are ordinary characters here.
bool FindTabField(char* end, char* firstTab, char*& field, char*& fieldEnd) {
  char* p = firstTab + 1;
  while (p < end && *p != '\t' && *p != '\n') ++p;  // the second column, maybe empty
  if (p == end || *p == '\n') return false;
  field = p + 1;
  if (field == end || *field == '\n') return false;
  fieldEnd = Find(field, end, '\t');
  return true;
}

// The price field of a line in space layout, where only blanks separate: after the first
// word, its blanks, the second word and its blanks. A single blank inside the field keeps a
// mixed number ("100 1/2") whole; two blanks end it.
bool FindSpaceField(char* line, char* end, char*& field, char*& fieldEnd) {
  char* p = line;
  while (p < end && *p != ' ' && *p != '\n') ++p;  // the first word
  while (p < end && *p == ' ') ++p;
  if (p == end || *p == '\n') return false;
  while (p < end && *p != ' ' && *p != '\n') ++p;  // the second word
  if (p == end || *p == '\n') return false;
  while (p < end && *p == ' ') ++p;
  if (p == end || *p == '\n') return false;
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
bool ReadFraction(const char* p, const char* end, bool mixed, float& price) {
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
  price = float(double(numerator.low16) / double(denominator.low16) + double(whole));
  return true;
}

}  // namespace

bool TakeAolRecord(SourceLine line, PriceRecord& record) {
  char* const text = line.text;
  char* const end = text + line.length;
  if (line.length < 6) return false;
  if (text[0] == ' ' || text[0] == '\t' || text[0] == '\n') return false;

  char* separator = text;
  while (separator < end && *separator != ' ' && *separator != '\t' && *separator != '\n' &&
         size_t(separator - text) <= kMaxTicker)
    ++separator;
  if (separator == end || size_t(separator - text) > kMaxTicker) return false;
  if (*separator == '\n') return false;

  char* field;
  char* fieldEnd;
  const bool found = *separator == '\t' ? FindTabField(end, separator, field, fieldEnd)
                                        : FindSpaceField(text, end, field, fieldEnd);
  if (!found) return false;

  // Thousands commas go, wherever they stand; the field closes up in place.
  char* out = field;
  bool slash = false, blank = false;
  for (const char* p = field; p < fieldEnd; ++p) {
    if (*p == ',') continue;
    slash |= *p == '/';
    blank |= *p == ' ';
    *out++ = *p;
  }
  fieldEnd = out;

  float price;
  if (!slash) {
    const DecimalScan<float> number = ScanDecimal<float>(field, fieldEnd);
    if (!number.matched) return false;
    price = number.value;
  } else if (!ReadFraction(field, fieldEnd, blank, price)) {
    return false;
  }
  if (!std::isfinite(price)) return false;  // "inf" is no price for the finance program
  record.ticker = std::string_view(text, size_t(separator - text));
  record.price = price;
  return true;
}

bool AolReader::Prologue(SourceText& text) {
  SourceLine header;
  for (int i = 0; i < 3; ++i)
    if (!ReadSourceLine(text, header)) return false;
  return true;
}

}  // namespace engine

std::optional<std::string> ConvertAolFile(std::string_view sourcePath, CalendarDate date) {
  return engine::RunConversion(sourcePath, date, engine::AolReader{});
}
