// Hand-made scanners for the numbers of the price files.
//
// The readers' grammars are those of the C library's scanf conversions, minus what they must
// refuse: a decimal number is an optional sign, digits with at most one point and an
// optional exponent, and nothing else ("inf", "nan" and hexadecimal floats are not numbers
// here). Each scanner takes [p, end), reads the longest prefix of its form, and says where
// it stopped and whether it matched. None of them depends on the locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {

// Space, tab, newline, vertical tab, form feed and carriage return.
inline bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool IsDigit(char c) { return unsigned(c - '0') < 10u; }

inline const char* SkipWhiteSpace(const char* p, const char* end) {
  while (p < end && IsWhiteSpace(*p)) ++p;
  return p;
}

// The run of characters up to the next white space or the end, after white space ("%s").
struct WordScan {
  const char* begin;
  const char* end;
  bool matched;
};
inline WordScan ScanWord(const char* p, const char* end) {
  p = SkipWhiteSpace(p, end);
  const char* w = p;
  while (p < end && !IsWhiteSpace(*p)) ++p;
  return {w, p, p > w};
}

// A signed decimal integer after white space ("%d", "%ld"); at least one digit. The value is
// the number's low 16 bits, read as signed, as a 16-bit conversion keeps it.
struct IntegerScan {
  const char* end;
  bool matched;
  std::int16_t low16;
};
inline IntegerScan ScanInteger(const char* p, const char* end) {
  p = SkipWhiteSpace(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* digits = p;
  std::uint16_t value = 0;
  for (; p < end && IsDigit(*p); ++p) value = std::uint16_t(value * 10u + unsigned(*p - '0'));
  if (p == digits) return {p, false, 0};
  if (negative) value = std::uint16_t(0u - value);
  return {p, true, static_cast<std::int16_t>(value)};
}

// A decimal number after white space, as written: its sign, and, when it has at most 19
// digits, its exact value as mantissa * 10^power.
struct DecimalText {
  const char* end;  // where reading stopped; the start when nothing matched
  bool matched;
  bool negative;
  bool exact;  // mantissa and power hold the value exactly
  std::uint64_t mantissa;
  int power;
  const char* digits;  // the text after the sign, up to `end`
};
DecimalText ScanDecimalText(const char* p, const char* end);

// The nearest number of type T to the decimal (float for "%f", double for "%lf"), read
// straight into T. A value too large for T is an infinity and one too small a zero, as
// correct rounding gives them; callers decide what a non-finite price means.
template <class T>
T DecimalValue(const DecimalText& text);

// Scanning and conversion in one step.
template <class T>
struct DecimalScan {
  const char* end;
  bool matched;
  T value;
};
template <class T>
DecimalScan<T> ScanDecimal(const char* p, const char* end) {
  const DecimalText text = ScanDecimalText(p, end);
  return {text.end, text.matched, text.matched ? DecimalValue<T>(text) : T(0)};
}

// When the nearest T to the decimal prints with "%.3f" as the decimal itself, gives true and
// its magnitude in thousandths. That holds for a decimal of at most three places whose
// magnitude is small enough that T's rounding error stays below half a thousandth: below
// 2^14 for float and 2^43 for double, where half the spacing of T is at most 2^-11.
template <class T>
bool PrintsAsItself(const DecimalText& text, std::uint64_t& thousandths);

// The value times 1000 of a decimal written as `whole` digits at `digits` and, after a point
// there, `decimals` digits (whole at most 5, decimals at most 3), from its characters at
// once, without a loop over them: for a reader that knows where the number's digits and
// point are. Reads 8 bytes from `digits` and 4 after the point, which must be readable.
inline std::uint32_t ThousandthsOfDigits(const char* digits, unsigned whole, unsigned decimals);
// The `decimals` digits (at most three) after the point that follows `whole` digits at
// `digits`, padded with '0' to four characters, the first in the lowest byte: what a number
// of at most three decimals writes after its point, and a byte more. Reads 4 bytes after
// the point, which must be readable.
inline std::uint32_t DecimalsPadded(const char* digits, unsigned whole, unsigned decimals);

// ---------------------------------------------------------------------------------------
// Implementation details. The scanner is inline: it runs several times on every line, and
// a decimal handed back through memory would cost more than the scan.

namespace detail {
inline constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                                 10ull,
                                                 100ull,
                                                 1000ull,
                                                 10000ull,
                                                 100000ull,
                                                 1000000ull,
                                                 10000000ull,
                                                 100000000ull,
                                                 1000000000ull,
                                                 10000000000ull,
                                                 100000000000ull,
                                                 1000000000000ull,
                                                 10000000000000ull,
                                                 100000000000000ull,
                                                 1000000000000000ull,
                                                 10000000000000000ull};
template <class T>
inline constexpr std::uint64_t kSelfPrinting = 0;
template <>
inline constexpr std::uint64_t kSelfPrinting<float> = std::uint64_t(1) << 14;
template <>
inline constexpr std::uint64_t kSelfPrinting<double> = std::uint64_t(1) << 43;
}  // namespace detail

inline DecimalText ScanDecimalText(const char* p, const char* end) {
  p = SkipWhiteSpace(p, end);
  DecimalText text{p, false, false, true, 0, 0, p};
  if (p < end && (*p == '+' || *p == '-')) text.negative = *p++ == '-';
  text.digits = p;

  std::uint64_t mantissa = 0;
  const char* integer = p;
  while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + unsigned(*p++ - '0');
  long digitCount = p - integer;
  long fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + unsigned(*p++ - '0');
    fractionDigits = p - fraction;
    digitCount += fractionDigits;
  }
  if (digitCount == 0) return text;  // not even a digit: no number

  // An exponent counts only when at least one digit follows the letter and its sign.
  long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q < end && IsDigit(*q)) {
      for (; q < end && IsDigit(*q); ++q)
        if (exponent < 1000000) exponent = exponent * 10 + (*q - '0');
      if (negative) exponent = -exponent;
      p = q;
    }
  }
  text.end = p;
  text.matched = true;
  // Up to 19 digits the mantissa cannot have wrapped.
  text.exact = digitCount <= 19;
  text.mantissa = mantissa;
  text.power = int(exponent - fractionDigits);
  return text;
}

inline std::uint32_t DecimalsPadded(const char* digits, unsigned whole, unsigned decimals) {
  std::uint32_t fraction;
  std::memcpy(&fraction, digits + whole + 1, 4);
  const std::uint32_t kept = std::uint32_t((std::uint64_t(1) << (8 * decimals)) - 1);
  return (fraction & kept) | (0x30303030u & ~kept);
}

inline std::uint32_t ThousandthsOfDigits(const char* digits, unsigned whole, unsigned decimals) {
  // The whole part's digits, then the decimals padded with zeros to three: whole + 3 digits,
  // the first in the lowest byte, which the multiplications value eight at a time.
  std::uint64_t integer;
  std::memcpy(&integer, digits, 8);
  const std::uint32_t fraction = DecimalsPadded(digits, whole, decimals) & 0xFFFFFFu;
  std::uint64_t v = (integer & ((std::uint64_t(1) << (8 * whole)) - 1)) | std::uint64_t(fraction)
                                                                              << (8 * whole);
  v <<= 8 * (5 - whole);  // leading zeros: bytes of 0
  v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return std::uint32_t(((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

template <class T>
inline bool PrintsAsItself(const DecimalText& text, std::uint64_t& thousandths) {
  if (!text.exact || text.power < -3 || text.power > 13) return false;
  const std::uint64_t scale = detail::kPowersOfTen[3 + text.power];
  const std::uint64_t limit = detail::kSelfPrinting<T> * 1000;
  if (text.mantissa > limit / scale) return false;
  thousandths = text.mantissa * scale;
  return thousandths < limit;
}

}  // namespace engine
