// The Dow Jones reader.
//
// A Dow Jones price file carries other text first, then a table that begins after a header
// line containing "Issue"; each table line starts with the symbol and its price. Nothing
// else is read: no commas are removed and no fractions understood.
#pragma once

#include <cstdint>
#include <string_view>

#include "converter/engine/conversion_frame.h"
#include "converter/engine/line_classes.h"
#include "converter/engine/number_scan.h"

namespace engine {

struct DowJonesReader {
  static constexpr FileKind kKind = FileKind::DowJones;
  static constexpr LineEnd kLineEnd = LineEnd::AsInFile;  // a carriage return is white space too
  // Longer words are skipped rather than cut, as the CompuServe reader does.
  static constexpr size_t kMaxTicker = 19;
  bool headerSeen = false;  // set by the first line containing "Issue", for the whole file

  bool Prologue(SourceText&) { return true; }
  // The line step: true when `line` is a table line with a word (at most 19 characters) and
  // a number after it, the price held in single precision. Inline, since nearly every line
  // is decided by its first look (below) and a call would cost more than that.
  bool Take(SourceLine line, PriceRecord& record);
  bool LinesAreIndependent() const { return headerSeen; }
  // The first look at a table line (below), with the vectors V: only once the header is
  // seen (LinesAreIndependent).
  template <Vectors V = Vectors::Sse2>
  FirstLook Look(SourceLine line, PriceRecord& record) const;
  // The header's search, and every line that the first look leaves undecided.
  bool TakeOther(SourceLine line, PriceRecord& record);
};

namespace detail {
#if defined(__SSE2__)
// The common line, decided from the masks of its first 32 bytes, with no loop over its
// characters and no branch whose way depends on the line's shape: a word and a number of at
// most five digits and three decimals after it, both within those bytes, or a line without
// a word or a number. Other says that the general scanners must decide. `line.text` has 32
// readable bytes (kSourceSlack).
template <Vectors V>
[[gnu::always_inline]] inline FirstLook TakeCommonDowJonesLine(SourceLine line, PriceRecord& record) {
  const char* const p = line.text;
  const LineClasses classes = ClassifyLine<2, V>(p, line.length);
  const std::uint32_t blank = std::uint32_t(classes.blank);

  if (blank == ~std::uint32_t(0)) return line.length <= 32 ? FirstLook::NoRecord : FirstLook::Other;
  const unsigned lead = unsigned(__builtin_ctz(~blank));
  const std::uint32_t afterWord = blank & (~std::uint32_t(0) << lead);
  if (afterWord == 0) return FirstLook::Other;  // the word may go on past the 32 bytes
  const unsigned wordEnd = unsigned(__builtin_ctz(afterWord));
  const unsigned length = wordEnd - lead;
  if (length > DowJonesReader::kMaxTicker) return FirstLook::NoRecord;
  const std::uint32_t rest = ~blank & (~std::uint32_t(0) << wordEnd);
  if (rest == 0) return line.length <= 32 ? FirstLook::NoRecord : FirstLook::Other;
  const unsigned numberAt = unsigned(__builtin_ctz(rest));
  // The sign from the masks, not from a load of its byte, which the next steps would wait for.
  const unsigned negative = unsigned((classes.minus >> numberAt) & 1);
  const unsigned from = numberAt + unsigned((classes.sign >> numberAt) & 1);
  if (from >= 31) return FirstLook::Other;
  const DigitRun number = DigitRunAt(classes, from, ~std::uint64_t(0), line.length);
  if (number.end >= 32 || !number.plain) return FirstLook::Other;       // it may go on past the 32 bytes
  if (number.whole + number.decimals == 0) return FirstLook::NoRecord;  // no digit after the word ("unch")
  if (number.whole > 5 || number.decimals > 3) return FirstLook::Other;

  if (!ExactPriceOfDigits<float>(p + from, number.whole, number.decimals, negative, record.price))
    return FirstLook::Other;
  record.ticker = std::string_view(p + lead, length);
  return FirstLook::Record;
}
#endif
}  // namespace detail

template <Vectors V>
[[gnu::always_inline]] inline FirstLook DowJonesReader::Look(SourceLine line, PriceRecord& record) const {
#if defined(__SSE2__)
  return detail::TakeCommonDowJonesLine<V>(line, record);
#else
  return FirstLook::Other;
#endif
}

inline bool DowJonesReader::Take(SourceLine line, PriceRecord& record) {
  if (headerSeen) {
    switch (Look(line, record)) {
      case FirstLook::Record:
        return true;
      case FirstLook::NoRecord:
        return false;
      case FirstLook::Other:
        break;
    }
  }
  return TakeOther(line, record);
}

}  // namespace engine
