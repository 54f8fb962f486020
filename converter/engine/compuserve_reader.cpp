// The CompuServe reader: index lines, one- and two-word symbols, double-precision prices.
#include "converter/engine/compuserve_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/engine/convert.h"
#include "converter/engine/line_classes.h"
#include "converter/engine/number_scan.h"
#include "platform/kernel/text.h"

namespace engine {
namespace {

// Longer tickers are skipped rather than cut: a cut ticker could name another security in
// the finance program.
constexpr size_t kMaxTicker = 19;

bool StartsWith(const char* p, const char* end, const char* text, size_t length) {
  return size_t(end - p) >= length && std::memcmp(p, text, length) == 0;
}

// What the upper-cased line holds: an error or column-header marker, and which index names
// occur in it (bit i for CompuServeIndexNames[i]).
struct LineMarks {
  bool passOver = false;
  unsigned indexes = 0;
};

// Notes the marker that begins at `p`, if one does.
void MarkAt(const char* p, const char* end, LineMarks& marks) {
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

LineMarks MarkLine(const char* p, const char* end) {
  LineMarks marks;
  for (; p < end; ++p) MarkAt(p, end, marks);
  return marks;
}

// Sixteen characters at a time: most lines hold no marker at all, and a byte-by-byte search
// would spend most of the reader's time finding that out.
using Chunk = unsigned char __attribute__((vector_size(16)));

Chunk Broadcast(unsigned char c) {
  Chunk v;
  for (int i = 0; i < 16; ++i) v[i] = c;
  return v;
}

Chunk Load(const char* p) {
  Chunk v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The offsets of the chunks that cover [0, length) for a chunk of `width` bytes: every
// full chunk, and a last one that ends at `length`, overlapping its predecessor. Whole
// chunks only, since a partial load behind partial stores stalls the processor.
template <class Visit>
void ForEachChunk(size_t length, size_t width, Visit visit) {
  size_t i = 0;
  for (; i + width <= length; i += width) visit(i);
  if (i < length) visit(length - width);
}

// Upper-cases [p, p + length) in place: a to z become A to Z, every other byte stays.
void UpperCase(char* p, size_t length) {
  if (length < 16) {
    for (size_t i = 0; i < length; ++i) p[i] = win16::AsciiUpper(p[i]);
    return;
  }
  const Chunk a = Broadcast('a'), letters = Broadcast(26), caseBit = Broadcast(0x20);
  const auto upper = [&](Chunk v) {
    return v - (reinterpret_cast<Chunk>((v - a) < letters) & caseBit);  // true lanes are all ones
  };
  // The last chunk overlaps the one before it: load it before that one is stored.
  const Chunk last = Load(p + length - 16);
  size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    const Chunk v = upper(Load(p + i));
    std::memcpy(p + i, &v, sizeof v);
  }
  if (i < length) {
    const Chunk v = upper(last);
    std::memcpy(p + length - 16, &v, sizeof v);
  }
}

// Where the line, in any letter case, has one of the pairs that begin a marker: "ER"
// (ERROR), "TI" (TICKER), "DJ" and "SP" (the index names); bit k of the mask for the pair
// at k. Every marker begins at one of them, so only those places need the careful look. It
// reads the line before it is upper-cased, so that no load waits on the stores of the
// upper-casing. The line holds 17 to 128 characters.
struct PairPlaces {
  std::uint64_t bits[2] = {0, 0};
};

PairPlaces FindMarkerPairs(const char* p, size_t length) {
  PairPlaces places;
  const Chunk lower = Broadcast(0x20);
  const Chunk e = Broadcast('e'), r = Broadcast('r'), t = Broadcast('t'), i = Broadcast('i'),
              d = Broadcast('d'), j = Broadcast('j'), s = Broadcast('s'), q = Broadcast('p');
  unsigned __int128 all = 0;  // bit k for the pair at k
  ForEachChunk(length - 1, 16, [&](size_t at) {
    const Chunk first = Load(p + at) | lower, second = Load(p + at + 1) | lower;
    const Chunk found =
        reinterpret_cast<Chunk>(((first == e) & (second == r)) | ((first == t) & (second == i)) |
                                ((first == d) & (second == j)) | ((first == s) & (second == q)));
#if defined(__SSE2__)
    __m128i lanes;
    std::memcpy(&lanes, &found, sizeof lanes);
    all |= static_cast<unsigned __int128>(std::uint16_t(_mm_movemask_epi8(lanes))) << at;
#else
    std::uint64_t lanes[2];
    std::memcpy(lanes, &found, sizeof lanes);
    if (!(lanes[0] | lanes[1])) return;
    for (size_t lane = 0; lane < 16; ++lane) {
      if (found[lane]) all |= static_cast<unsigned __int128>(1) << (at + lane);
    }
#endif
  });
  places.bits[0] = std::uint64_t(all);
  places.bits[1] = std::uint64_t(all >> 64);
  return places;
}

// The markers that begin at the pairs' places of the line at [p, end): of the upper-cased
// line, or, with UpperCased false, of the line as it is, each place's few characters
// upper-cased on their own.
template <bool UpperCased = true>
LineMarks MarkPairs(const char* p, const char* end, const PairPlaces& places) {
  LineMarks marks;
  for (size_t word = 0; word < 2; ++word) {
    for (std::uint64_t bits = places.bits[word]; bits; bits &= bits - 1) {
      const char* const at = p + word * 64 + size_t(std::countr_zero(bits));
      if constexpr (UpperCased) {
        MarkAt(at, end, marks);
      } else {
        char upper[6];  // the longest marker ("TICKER", "SP 500")
        const size_t n = std::min<size_t>(sizeof upper, size_t(end - at));
        for (size_t i = 0; i < n; ++i) upper[i] = win16::AsciiUpper(at[i]);
        MarkAt(upper, upper + n, marks);
      }
    }
  }
  return marks;
}

// Reads three decimal numbers ("%lf %lf %lf") and takes the third as the price. Each scan
// keeps its own result, so that no decimal is copied whole through memory.
bool ReadThreeDecimals(const char* p, const char* end, Price& third) {
  for (int i = 0; i < 2; ++i) {
    const DecimalText skipped = ScanDecimalText(p, end);
    if (!skipped.matched) return false;
    p = skipped.end;
  }
  const DecimalText price = ScanDecimalText(p, end);
  return price.matched && PriceFromDecimal<double>(price, third);
}

#if defined(__SSE2__)
// The common line of a security: a word of at most 19 characters, a whole number and three
// decimals, the last of at most five digits and three decimals, all within the line's
// first 64 bytes, each a run of characters between blanks that the scanners would read
// whole (a sign only first, digits, a decimal's one point), in a line without a marker. It
// is decided from the masks of those bytes with no loop over them: true and the record, or
// false when the general scanners must decide. The line holds at least 17 characters.
bool TakeCommonLine(SourceLine line, PriceRecord& record) {
  char* const text = line.text;
  const LineClasses c = ClassifyLine<4>(text, line.length);
  // The first five runs of characters between blanks: starts and the ends after them.
  const std::uint64_t filled = ~c.blank;
  std::uint64_t starts = filled & ~(filled << 1), ends = c.blank & (filled << 1);
  unsigned from[5], to[5];
  for (int i = 0; i < 5; ++i) {
    from[i] = unsigned(__builtin_ctzll(starts | std::uint64_t(1) << 63));
    to[i] = unsigned(__builtin_ctzll(ends | std::uint64_t(1) << 63));
    starts &= starts - 1;
    ends &= ends - 1;
  }
  if (to[4] >= 63) return false;  // fewer runs, or the fifth may go on past the 64 bytes
  const auto run = [&](int i) { return (std::uint64_t(1) << to[i]) - (std::uint64_t(1) << from[i]); };
  const auto first = [&](int i) { return std::uint64_t(1) << from[i]; };
  // The whole number: a sign first, then digits only; each decimal: digits and a point.
  std::uint64_t odd = run(1) & ~(c.digit | (c.sign & first(1)));
  bool digits = (run(1) & c.digit) != 0;
  for (int i = 2; i < 5; ++i) {
    const std::uint64_t points = run(i) & c.point;
    odd |= (run(i) & ~(c.digit | c.point | (c.sign & first(i)))) | (points & (points - 1));
    digits &= (run(i) & c.digit) != 0;
  }
  if (odd || !digits) return false;
  const unsigned signed_ = unsigned((c.sign >> from[4]) & 1);  // '+' or '-' first
  const bool negative = (c.minus >> from[4]) & 1;
  const unsigned number = from[4] + signed_;
  const std::uint64_t points = run(4) & c.point;
  const unsigned dot = unsigned(__builtin_ctzll(points | std::uint64_t(1) << to[4]));
  const unsigned whole = dot - number, decimals = to[4] - dot - (points != 0);
  if (whole > 5 || decimals > 3) return false;
  if (to[0] - from[0] > kMaxTicker) return false;  // the general scanners refuse it as well
  if (!ExactPriceOfDigits<double>(text + number, whole, decimals, negative, record.price)) return false;

  // The ticker upper-cased in place, as the whole line would be.
  if (to[0] <= 16) {
    __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i lower =
        _mm_cmpeq_epi8(_mm_min_epu8(_mm_sub_epi8(head, _mm_set1_epi8('a')), _mm_set1_epi8(25)),
                       _mm_sub_epi8(head, _mm_set1_epi8('a')));
    head = _mm_sub_epi8(head, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text), head);
  } else {
    UpperCase(text, to[0]);
  }
  record.ticker = std::string_view(text + from[0], to[0] - from[0]);
  return true;
}
#endif

}  // namespace

bool TakeCompuServeRecord(SourceLine line, PriceRecord& record) {
  char* const text = line.text;
  const char* const end = text + line.length;
  if (line.length == 1 && (text[0] == '\n' || text[0] == '\r')) return false;
  // Short lines take the careful search at once (and so would one longer than a line can be).
  static_assert(kSourceLineLimit <= 128, "the pairs' places of a line fit in two words");
  const bool careful = line.length < 17 || line.length > 128;
  const PairPlaces places = careful ? PairPlaces{} : FindMarkerPairs(text, line.length);
#if defined(__SSE2__)
  if (!careful) {
    const LineMarks early = MarkPairs<false>(text, end, places);
    if (!early.passOver && !early.indexes && TakeCommonLine(line, record)) return true;
  }
#endif
  UpperCase(text, line.length);
  const LineMarks marks = careful ? MarkLine(text, end) : MarkPairs(text, end, places);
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

ConversionResult ConvertCompuServeFile(std::string_view sourcePath, CalendarDate date,
                                       const ConversionOutput& to) {
  return RunConversion(sourcePath, date, CompuServeReader{}, to);
}

}  // namespace engine
