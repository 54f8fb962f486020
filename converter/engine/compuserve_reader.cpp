// The CompuServe reader: index lines, one- and two-word symbols, double-precision prices.
#include "converter/engine/compuserve_reader.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "converter/engine/convert.h"
#include "converter/engine/number_scan.h"

namespace engine {
namespace {

// Longer tickers are skipped rather than cut: a cut ticker could name another security in
// the finance program.
constexpr size_t kMaxTicker = 19;

bool StartsWith(const char* p, const char* end, const char* text, size_t length) {
  return size_t(end - p) >= length && std::memcmp(p, text, length) == 0;
}

// What one pass over the upper-cased line finds: an error or column-header marker, and
// which index names occur in it (bit i for CompuServeIndexNames[i]).
struct LineMarks {
  bool passOver = false;
  unsigned indexes = 0;
};

LineMarks MarkLine(const char* p, const char* end) {
  LineMarks marks;
  for (; p < end; ++p) {
    switch (*p) {
      case 'E':
        if (StartsWith(p, end, "ERROR", 5)) marks.passOver = true;
        break;
      case 'T':
        if (StartsWith(p, end, "TICKER", 6)) marks.passOver = true;
        break;
      case 'D':
        if (StartsWith(p, end, "DJ ", 3) && end - p >= 5) {
          const char a = p[3], b = p[4];
          if (a == '1' && b == '5') marks.indexes |= 1u << 0;
          if (a == '2' && b == '0') marks.indexes |= 1u << 1;
          if (a == '3' && b == '0') marks.indexes |= 1u << 2;
          if (a == '6' && b == '5') marks.indexes |= 1u << 3;
        }
        break;
      case 'S':
        if (StartsWith(p, end, "SP 400", 6)) marks.indexes |= 1u << 4;
        if (StartsWith(p, end, "SP 500", 6)) marks.indexes |= 1u << 5;
        break;
    }
  }
  return marks;
}

// Reads three decimal numbers ("%lf %lf %lf") and gives the third.
bool ReadThreeDecimals(const char* p, const char* end, double& third) {
  DecimalScan<double> number{};
  for (int i = 0; i < 3; ++i) {
    number = ScanDecimal<double>(p, end);
    if (!number.matched) return false;
    p = number.end;
  }
  third = number.value;
  return std::isfinite(third);
}

}  // namespace

bool TakeCompuServeRecord(SourceLine line, PriceRecord& record) {
  char* const text = line.text;
  const char* const end = text + line.length;
  if (line.length == 1 && text[0] == '\n') return false;
  for (char* p = text; p < end; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');

  const LineMarks marks = MarkLine(text, end);
  if (marks.passOver) return false;

  const WordScan word = ScanWord(text, end);
  if (!word.matched) return false;

  if (marks.indexes) {  // "%s %d %ld %lf %lf %lf", under the first index name it contains
    const IntegerScan indexNumber = ScanInteger(word.end, end);
    if (!indexNumber.matched) return false;
    const IntegerScan volume = ScanInteger(indexNumber.end, end);
    if (!volume.matched || !ReadThreeDecimals(volume.end, end, record.price)) return false;
    record.ticker = CompuServeIndexNames[std::countr_zero(marks.indexes)];
    return true;
  }

  const IntegerScan volume = ScanInteger(word.end, end);
  if (volume.matched) {  // "%s %ld %lf %lf %lf"
    if (!ReadThreeDecimals(volume.end, end, record.price)) return false;
    if (size_t(word.end - word.begin) > kMaxTicker) return false;
    record.ticker = std::string_view(word.begin, size_t(word.end - word.begin));
    return true;
  }

  // Only the word could be read: a two-word symbol, "%s %s %ld %lf %lf %lf".
  const WordScan second = ScanWord(word.end, end);
  if (!second.matched) return false;
  const IntegerScan secondVolume = ScanInteger(second.end, end);
  if (!secondVolume.matched || !ReadThreeDecimals(secondVolume.end, end, record.price)) return false;
  const size_t first = size_t(word.end - word.begin), other = size_t(second.end - second.begin);
  if (first + 1 + other > kMaxTicker) return false;
  // The two words are joined by one blank in place: the second lies after the first's end.
  char* joined = text + (word.begin - text);
  joined[first] = ' ';
  std::memmove(joined + first + 1, second.begin, other);
  record.ticker = std::string_view(joined, first + 1 + other);
  return true;
}

}  // namespace engine

std::optional<std::string> ConvertCompuServeFile(std::string_view sourcePath, CalendarDate date) {
  return engine::RunConversion(sourcePath, date, engine::CompuServeReader{});
}
