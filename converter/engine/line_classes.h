// The classes of a line's first bytes as bit masks, bit i for byte i: for a reader that
// decides a common line from them at once, with no loop over its characters. The source
// buffer's room after every line (kSourceSlack) makes its first 64 bytes readable; bytes
// past the line's end count as blanks and as nothing else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "converter/engine/vectors.h"

namespace engine {

struct LineClasses {
  std::uint64_t blank;  // space, tab, newline, vertical tab, form feed, carriage return
  std::uint64_t digit;
  std::uint64_t point;
  std::uint64_t sign;     // '+' or '-'
  std::uint64_t minus;    // '-' alone
  std::uint64_t letterE;  // 'e' or 'E', which may begin a number's exponent
  std::uint64_t tab;
  std::uint64_t space;    // ' ' alone
  std::uint64_t newline;  // '\n' alone
  std::uint64_t other;    // ',' or '/', which make an America Online price a fraction or a larger number
};

#if defined(__SSE2__)
namespace detail {
// The lanes whose byte lies in [lo, lo + span]: c - lo, unsigned, is at most span exactly
// when min(c - lo, span) equals it.
inline __m128i InRange(__m128i v, char lo, char span) {
  const __m128i from = _mm_sub_epi8(v, _mm_set1_epi8(lo));
  return _mm_cmpeq_epi8(_mm_min_epu8(from, _mm_set1_epi8(span)), from);
}

// The classes' masks kept to the line's first `length` of the `seen` bytes looked at: past
// its end every byte is a blank, and nothing else.
inline void KeepToLine(LineClasses& classes, size_t length, size_t seen) {
  // Without a branch on whether the line is shorter, which is anybody's guess (std::min
  // became one, taken the wrong way for every other line of 30 to 40 characters): bit
  // operations alone, each shift below 64.
  const std::uint64_t all = ~std::uint64_t(0) >> (64 - seen);
  const std::uint64_t shorter = std::uint64_t(0) - std::uint64_t(length < seen);  // all ones if so
  const std::uint64_t inLine = (((std::uint64_t(1) << (length & 63)) - 1) & shorter) | (all & ~shorter);
  classes.blank = (classes.blank & inLine) | (all & ~inLine);
  classes.digit &= inLine;
  classes.point &= inLine;
  classes.sign &= inLine;
  classes.minus &= inLine;
  classes.letterE &= inLine;
  classes.tab &= inLine;
  classes.space &= inLine;
  classes.newline &= inLine;
  classes.other &= inLine;
}

#if defined(PRICEMILL_AVX2)
[[PRICEMILL_AVX2, gnu::always_inline]] inline std::uint64_t Bits(__m256i lanes, int at) {
  return std::uint64_t(unsigned(_mm256_movemask_epi8(lanes))) << at;
}
[[PRICEMILL_AVX2, gnu::always_inline]] inline __m256i Is(__m256i c, char byte) {
  return _mm256_cmpeq_epi8(c, _mm256_set1_epi8(byte));
}
[[PRICEMILL_AVX2, gnu::always_inline]] inline __m256i InRange(__m256i c, char lo, char span) {
  const __m256i from = _mm256_sub_epi8(c, _mm256_set1_epi8(lo));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(from, _mm256_set1_epi8(span)), from);
}

// The classes with 32-byte vectors (vectors.h), Chunks / 2 of them.
template <int Chunks>
[[PRICEMILL_AVX2]] inline LineClasses ClassifyLineAvx2(const char* p, size_t length) {
  static_assert(Chunks % 2 == 0);
  LineClasses classes{};
  for (int i = 0; i < Chunks / 2; ++i) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    const int at = 32 * i;
    classes.blank |= Bits(_mm256_or_si256(Is(c, ' '), InRange(c, '\t', 4)), at);
    classes.digit |= Bits(InRange(c, '0', 9), at);
    classes.point |= Bits(Is(c, '.'), at);
    classes.sign |= Bits(_mm256_or_si256(Is(c, '+'), Is(c, '-')), at);
    classes.minus |= Bits(Is(c, '-'), at);
    classes.letterE |= Bits(Is(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), 'e'), at);
    classes.tab |= Bits(Is(c, '\t'), at);
    classes.space |= Bits(Is(c, ' '), at);
    classes.newline |= Bits(Is(c, '\n'), at);
    classes.other |= Bits(_mm256_or_si256(Is(c, ','), Is(c, '/')), at);
  }
  KeepToLine(classes, length, size_t(16 * Chunks));
  return classes;
}
#endif
}  // namespace detail

// The classes of the first 16 * Chunks bytes at `p` (Chunks at most 4) of a line of `length`
// characters, with the vectors V (32-byte ones only in a loop built for them).
template <int Chunks, Vectors V = Vectors::Sse2>
inline LineClasses ClassifyLine(const char* p, size_t length) {
  static_assert(Chunks >= 1 && Chunks <= 4);
#if defined(PRICEMILL_AVX2)
  if constexpr (V == Vectors::Avx2 && Chunks % 2 == 0) return detail::ClassifyLineAvx2<Chunks>(p, length);
#endif
  __m128i v[Chunks];
  for (int i = 0; i < Chunks; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  // One class at a time, its chunks' masks joined in a register: with every class's vectors
  // alive at once the compiler keeps masks on the stack, and reading a word back over a
  // narrower store of it waits for that store.
  const auto mask = [&](auto lanes) {
    std::uint64_t bits = 0;
    for (int i = 0; i < Chunks; ++i)
      bits |= std::uint64_t(unsigned(_mm_movemask_epi8(lanes(v[i])))) << (16 * i);
    return bits;
  };
  LineClasses classes;
  classes.blank = mask([](__m128i c) {
    return _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')), detail::InRange(c, '\t', 4));
  });
  classes.digit = mask([](__m128i c) { return detail::InRange(c, '0', 9); });
  classes.point = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8('.')); });
  classes.sign = mask([](__m128i c) {
    return _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('+')), _mm_cmpeq_epi8(c, _mm_set1_epi8('-')));
  });
  classes.minus = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8('-')); });
  classes.letterE = mask(
      [](__m128i c) { return _mm_cmpeq_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('e')); });
  classes.tab = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8('\t')); });
  classes.space = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(' ')); });
  classes.newline = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8('\n')); });
  classes.other = mask([](__m128i c) {
    return _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(',')), _mm_cmpeq_epi8(c, _mm_set1_epi8('/')));
  });
  detail::KeepToLine(classes, length, size_t(16 * Chunks));
  return classes;
}

// A number's digits and point as a first look reads them: the run of digits and points from
// byte `at` (after any sign) among the bytes of `allowed`, with where it ends, its whole
// part's digits and its decimals. Plain when it has at most one point and no exponent's
// letter follows it before `limit` (told by the masks, not by loading the byte, which the
// line's next steps would wait for); anything else the general scanners must read.
struct DigitRun {
  unsigned end, whole, decimals;
  bool plain;
};
inline DigitRun DigitRunAt(const LineClasses& c, unsigned at, std::uint64_t allowed, size_t limit) {
  const std::uint64_t run = ((c.digit | c.point) & allowed) >> at;
  const unsigned stop = unsigned(__builtin_ctzll(~run | std::uint64_t(1) << 63));
  const std::uint64_t points = (c.point >> at) & ((std::uint64_t(1) << stop) - 1);
  const unsigned dot = unsigned(__builtin_ctzll(points | std::uint64_t(1) << stop));  // or the end
  const unsigned end = at + stop;
  const bool exponent = end < limit && ((c.letterE >> (end & 63)) & (end < 64));
  return {end, dot, stop - dot - (points != 0), !(points & (points - 1)) && !exponent};
}
#endif

}  // namespace engine
