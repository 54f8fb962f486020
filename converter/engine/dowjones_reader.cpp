// The Dow Jones reader: everything up to the "Issue" header is passed, then "%s %f".
#include "converter/engine/dowjones_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "converter/engine/convert.h"
#include "converter/engine/line_classes.h"
#include "converter/engine/number_scan.h"

namespace engine {
namespace {

// Longer words are skipped rather than cut, as the CompuServe reader does.
constexpr size_t kMaxTicker = 19;

#if defined(__SSE2__)
enum class Common { Record, NoRecord, Other };

// The common line, decided from the masks of its first 32 bytes, with no loop over its
// characters and no branch whose way depends on the line's shape: a word and a number of at
// most five digits and three decimals after it, both within those bytes, or a line without
// a word or a number. Other says that the general scanners must decide. `line.text` has 32
// readable bytes (kSourceSlack).
inline Common TakeCommonLine(SourceLine line, PriceRecord& record) {
  const char* const p = line.text;
  const LineClasses classes = ClassifyLine<2>(p, line.length);
  const std::uint32_t blank = std::uint32_t(classes.blank), digit = std::uint32_t(classes.digit),
                      point = std::uint32_t(classes.point);

  if (blank == ~std::uint32_t(0)) return line.length <= 32 ? Common::NoRecord : Common::Other;
  const unsigned lead = unsigned(__builtin_ctz(~blank));
  const std::uint32_t afterWord = blank & (~std::uint32_t(0) << lead);
  if (afterWord == 0) return Common::Other;  // the word may go on past the 32 bytes
  const unsigned wordEnd = unsigned(__builtin_ctz(afterWord));
  const unsigned length = wordEnd - lead;
  if (length > kMaxTicker) return Common::NoRecord;
  const std::uint32_t rest = ~blank & (~std::uint32_t(0) << wordEnd);
  if (rest == 0) return line.length <= 32 ? Common::NoRecord : Common::Other;
  const unsigned numberAt = unsigned(__builtin_ctz(rest));
  const char sign = p[numberAt];
  const unsigned negative = sign == '-';
  const unsigned from = numberAt + (negative | (sign == '+'));
  if (from >= 31) return Common::Other;
  const std::uint32_t run = (digit | point) >> from;
  const unsigned stop = unsigned(__builtin_ctz(~run));  // run < 2^31: a bit is there
  if (from + stop >= 32) return Common::Other;          // the number may go on past the 32 bytes
  const std::uint32_t points = (point >> from) & std::uint32_t((std::uint64_t(1) << stop) - 1);
  if (points & (points - 1)) return Common::Other;  // a second point ends the number
  if (from + stop < line.length && (p[from + stop] | 0x20) == 'e') return Common::Other;  // an exponent?
  const unsigned dot = unsigned(__builtin_ctzll(points | std::uint64_t(1) << stop));      // or the end
  const unsigned whole = dot, decimals = stop - dot - (points != 0);
  if (whole + decimals == 0) return Common::NoRecord;  // no digit after the word ("unch")
  if (whole > 5 || decimals > 3) return Common::Other;

  const std::uint32_t thousandths = ThousandthsOfDigits(p + from, whole, decimals);
  if (thousandths >= detail::kSelfPrinting<float> * 1000) return Common::Other;
  record.ticker = std::string_view(p + lead, length);
  record.price.exact = true;
  record.price.thousandths = thousandths;
  record.price.negative = negative;
  return Common::Record;
}
#endif

}  // namespace

bool DowJonesReader::Take(SourceLine line, PriceRecord& record) {
  if (!headerSeen) {
    headerSeen = memmem(line.text, line.length, "Issue", 5) != nullptr;
    return false;
  }
#if defined(__SSE2__)
  switch (TakeCommonLine(line, record)) {
    case Common::Record:
      return true;
    case Common::NoRecord:
      return false;
    case Common::Other:
      break;
  }
#endif
  const char* const end = line.text + line.length;
  const WordScan word = ScanWord(line.text, end);
  if (!word.matched || size_t(word.end - word.begin) > kMaxTicker) return false;
  const DecimalText number = ScanDecimalText(word.end, end);
  if (!number.matched || !PriceFromDecimal<float>(number, record.price)) return false;
  record.ticker = std::string_view(word.begin, size_t(word.end - word.begin));
  return true;
}

ConversionResult ConvertDowJonesFile(std::string_view sourcePath, CalendarDate date,
                                     const ConversionOutput& to) {
  return RunConversion(sourcePath, date, DowJonesReader{}, to);
}

}  // namespace engine
