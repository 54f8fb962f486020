// Prices as the readers hold them and as the CSV price file writes them.
//
// A price is written exactly as printf's "%.3f" writes the binary value the reader holds:
// the digits of that value rounded to three decimals, ties to even on the exact binary value
// (0.0625 gives 0.062), a minus sign whenever the sign bit is set (-0.0001 gives -0.000),
// and every digit of a large value. Most prices in the files are decimals of at most three
// places, and for those the binary value is provably close enough to print as the decimal
// itself (see PrintsAsItself), so they keep their digits and skip floating point entirely.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "converter/engine/number_scan.h"

namespace engine {

struct Price {
  double value = 0;               // the binary price, widened to double; unused when exact
  std::uint64_t thousandths = 0;  // the magnitude in thousandths, when exact
  bool exact = false;
  bool negative = false;  // the sign, when exact

  static Price Binary(double value) { return {value, 0, false, false}; }
};

// The price a reader holding T (float or double) takes from a decimal, or false when the
// nearest T is not finite ("1e39" in single precision): the finance program cannot import
// "inf".
template <class T>
bool PriceFromDecimal(const DecimalText& text, Price& price) {
  if (PrintsAsItself<T>(text, price.thousandths)) {
    price.exact = true;
    price.negative = text.negative;
    return true;
  }
  const T value = DecimalValue<T>(text);
  price = Price::Binary(double(value));
  return std::isfinite(value);
}

// The longest text FormatPrice writes: a sign, 309 digits, the point and three decimals.
inline constexpr int kMaxPriceText = 320;

// Writes the price as "%.3f" writes its binary value at `out` (room for kMaxPriceText
// characters) and gives the end of the text. No terminating NUL is written.
char* FormatPrice(double price, char* out);
inline char* FormatPrice(const Price& price, char* out);

// ---------------------------------------------------------------------------------------
// Implementation details: the decimal form is inline, since nearly every record takes it.

namespace detail {

// "00" to "99", two characters each.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* WriteUnsigned(std::uint64_t value, char* out) {
  char digits[20];
  char* p = digits + sizeof digits;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * value, 2);
  } else {
    *--p = char('0' + value);
  }
  const size_t length = size_t(digits + sizeof digits - p);
  std::memcpy(out, p, length);
  return out + length;
}

inline char* WriteThousandths(bool negative, std::uint64_t thousandths, char* out) {
  *out = '-';
  out += negative;
  out = WriteUnsigned(thousandths / 1000, out);
  const unsigned decimals = unsigned(thousandths % 1000);
  out[0] = '.';
  out[1] = char('0' + decimals / 100);
  std::memcpy(out + 2, kDigitPairs + 2 * (decimals % 100), 2);
  return out + 4;
}

}  // namespace detail

inline char* FormatPrice(const Price& price, char* out) {
  return price.exact ? detail::WriteThousandths(price.negative, price.thousandths, out)
                     : FormatPrice(price.value, out);
}

}  // namespace engine
