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
#endif

namespace engine {

struct LineClasses {
  std::uint64_t blank;  // space, tab, newline, vertical tab, form feed, carriage return
  std::uint64_t digit;
  std::uint64_t point;
  std::uint64_t sign;  // '+' or '-'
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
}  // namespace detail

// The classes of the first 16 * Chunks bytes at `p` (Chunks at most 4) of a line of `length`
// characters.
template <int Chunks>
inline LineClasses ClassifyLine(const char* p, size_t length) {
  static_assert(Chunks >= 1 && Chunks <= 4);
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
  classes.tab = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8('\t')); });
  classes.space = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(' ')); });
  classes.newline = mask([](__m128i c) { return _mm_cmpeq_epi8(c, _mm_set1_epi8('\n')); });
  classes.other = mask([](__m128i c) {
    return _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(',')), _mm_cmpeq_epi8(c, _mm_set1_epi8('/')));
  });
  // Without a branch on the length, which is anybody's guess: a shift of at most 63.
  const size_t seen = size_t(16 * Chunks);
  const std::uint64_t all = ~std::uint64_t(0) >> (64 - seen);
  const size_t inside = std::min(length, seen);
  const std::uint64_t inLine = inside == 0 ? 0 : all >> (seen - inside);
  classes.blank = (classes.blank & inLine) | (all & ~inLine);
  classes.digit &= inLine;
  classes.point &= inLine;
  classes.sign &= inLine;
  classes.tab &= inLine;
  classes.space &= inLine;
  classes.newline &= inLine;
  classes.other &= inLine;
  return classes;
}

// A number's digits and point as a first look reads them: the run of digits and points from
// byte `at` (after any sign) among the bytes of `allowed`, with where it ends, its whole
// part's digits and its decimals. Plain when it has at most one point and no exponent's
// letter follows it before `limit`; anything else the general scanners must read.
struct DigitRun {
  unsigned end, whole, decimals;
  bool plain;
};
inline DigitRun DigitRunAt(const LineClasses& c, const char* p, unsigned at, std::uint64_t allowed,
                           size_t limit) {
  const std::uint64_t run = ((c.digit | c.point) & allowed) >> at;
  const unsigned stop = unsigned(__builtin_ctzll(~run | std::uint64_t(1) << 63));
  const std::uint64_t points = (c.point >> at) & ((std::uint64_t(1) << stop) - 1);
  const unsigned dot = unsigned(__builtin_ctzll(points | std::uint64_t(1) << stop));  // or the end
  const unsigned end = at + stop;
  const bool exponent = end < limit && (p[end] | 0x20) == 'e';
  return {end, dot, stop - dot - (points != 0), !(points & (points - 1)) && !exponent};
}
#endif

}  // namespace engine
