// Hand-made scanners for the numbers of the price files.
//
// The readers' grammars are those of the C library's scanf conversions, minus what they must
// refuse: a decimal number is an optional sign, digits with at most one point and an
// optional exponent, and nothing else ("inf", "nan" and hexadecimal floats are not numbers
// here). Each scanner takes [p, end), reads the longest prefix of its form, and says where
// it stopped and whether it matched. None of them depends on the locale.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

namespace engine {

// Space, tab, newline, vertical tab, form feed and carriage return.
inline bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// A decimal number after white space ("%f" into float, "%lf" into double): the nearest
// number of type T to the decimal text, read straight into T. A value too large for T is an
// infinity and a value too small a zero, as correct rounding gives them; callers decide what
// a non-finite price means.
template <class T>
struct DecimalScan {
  const char* end;
  bool matched;
  T value;
};

template <class T>
DecimalScan<T> ScanDecimal(const char* p, const char* end);

namespace detail {

// Exact powers of ten: up to 1e10 a float holds them exactly, up to 1e22 a double.
template <class T> struct FastPath;
template <> struct FastPath<float> {
  static constexpr std::uint64_t kMaxMantissa = std::uint64_t(1) << 24;
  static constexpr int kMaxPower = 10;
};
template <> struct FastPath<double> {
  static constexpr std::uint64_t kMaxMantissa = std::uint64_t(1) << 53;
  static constexpr int kMaxPower = 22;
};
template <class T> constexpr T kPowersOfTen[] = {
    T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
    T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15),
    T(1e16), T(1e17), T(1e18), T(1e19), T(1e20), T(1e21), T(1e22)};

}  // namespace detail

template <class T>
DecimalScan<T> ScanDecimal(const char* p, const char* end) {
  p = SkipWhiteSpace(p, end);
  const char* const start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const unsignedStart = p;

  // Up to 19 significant digits fit the mantissa; more send the text to the exact reader.
  std::uint64_t mantissa = 0;
  int significant = 0;
  int decimalExponent = 0;
  bool anyDigit = false;
  bool nonzero = false;
  int leadingExponent = 0;  // power of ten of the first nonzero digit, before the exponent
  for (; p < end && IsDigit(*p); ++p) {
    anyDigit = true;
    if (*p != '0' || nonzero) {
      if (!nonzero) leadingExponent = 0, nonzero = true;
      else ++leadingExponent;
      if (significant < 19) mantissa = mantissa * 10 + unsigned(*p - '0'), ++significant;
      else ++decimalExponent, significant = 20;
    }
  }
  if (p < end && *p == '.') {
    ++p;
    int zerosBeforeFirst = 0;
    for (; p < end && IsDigit(*p); ++p) {
      anyDigit = true;
      if (*p != '0' || nonzero) {
        if (!nonzero) leadingExponent = -(zerosBeforeFirst + 1), nonzero = true;
        if (significant < 19) {
          mantissa = mantissa * 10 + unsigned(*p - '0'), ++significant, --decimalExponent;
        } else {
          significant = 20;
        }
      } else {
        ++zerosBeforeFirst;
        --decimalExponent;  // a zero after the point still moves every later digit
      }
    }
  }
  if (!anyDigit) return {start, false, T(0)};

  // An exponent counts only when at least one digit follows the letter and its sign.
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool expNegative = false;
    if (q < end && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
    if (q < end && IsDigit(*q)) {
      for (; q < end && IsDigit(*q); ++q)
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      if (expNegative) exponent = -exponent;
      p = q;
    }
  }
  const char* const numberEnd = p;

  if (!nonzero) return {numberEnd, true, negative ? -T(0) : T(0)};

  // Clinger's fast path: an exact mantissa and an exact power of ten give the correctly
  // rounded value in one operation.
  using Fast = detail::FastPath<T>;
  const int power = decimalExponent + exponent;
  if (significant <= 19 && mantissa <= Fast::kMaxMantissa && power >= -Fast::kMaxPower &&
      power <= Fast::kMaxPower) {
    T value = T(mantissa);
    value = power < 0 ? value / detail::kPowersOfTen<T>[-power] : value * detail::kPowersOfTen<T>[power];
    return {numberEnd, true, negative ? -value : value};
  }

  // Everything else goes to the library's exact reader, which wants no leading '+'.
  T value{};
  const auto [ptr, ec] = std::from_chars(unsignedStart, numberEnd, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    value = (leadingExponent + exponent > 0) ? std::numeric_limits<T>::infinity() : T(0);
  } else if (ec != std::errc() || ptr != numberEnd) {
    return {start, false, T(0)};  // cannot happen for the text scanned above
  }
  return {numberEnd, true, negative ? -value : value};
}

}  // namespace engine
