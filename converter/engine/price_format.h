// Prices as the readers hold them, as the CSV price file writes them, and as the modern
// forms write them.
//
// A price is written exactly as printf's "%.3f" writes the binary value the reader holds:
// the digits of that value rounded to three decimals, ties to even on the exact binary value
// (0.0625 gives 0.062), a minus sign whenever the sign bit is set (-0.0001 gives -0.000),
// and every digit of a large value. Most prices in the files are decimals of at most three
// places, and for those the binary value is provably close enough to print as the decimal
// itself (see PrintsAsItself), so they keep their digits and skip floating point entirely.
//
// The modern forms write the price as exactly as the source states it (FormatStatedPrice):
// a decimal with its own digits, at least three decimals (112.71 gives 112.710, 56.2037
// gives 56.2037); a fraction whose denominator is a power of two exactly (78 5/16 gives
// 78.3125, 1/64 0.015625); any other fraction to six decimals (1/3 gives 0.333333).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "converter/engine/number_scan.h"

namespace engine {

struct Price {
  double value = 0;               // the binary price, widened to double; unused when exact
  std::uint64_t thousandths = 0;  // the magnitude in thousandths, when exact without digits
  // The price as the source states it: the magnitude `statedNumerator` over 10^statedPlaces
  // (a decimal), or over fractionDenominator when that is not 0 (a fraction).
  std::uint64_t statedNumerator = 0;
  std::uint16_t fractionDenominator = 0;
  std::uint8_t statedPlaces = 0;
  bool exact = false;
  bool negative = false;  // the sign, when exact or stated
  bool stated = false;    // statedNumerator holds the price; else the binary value is all
  // When exact and not null: the price's digits as its line writes them, which are copied
  // into the record (and `thousandths` is not made): `wholeDigits` digits (at most five, the
  // first not a zero unless it is the only one), then, after a point, `decimalDigits` (at most
  // three). They lie in the source line, so a price holds them only until its record is
  // written.
  std::uint8_t wholeDigits = 0, decimalDigits = 0;
  const char* digits = nullptr;

  static Price Binary(double value) { return Price{value}; }
};

// The price a reader holding T (float or double) takes from a decimal, or false when the
// nearest T is not finite ("1e39" in single precision): the finance program cannot import
// "inf".
namespace detail {
inline void SetStatedDecimal(const DecimalText& text, Price& price);
}  // namespace detail

template <class T>
bool PriceFromDecimal(const DecimalText& text, Price& price) {
  if (PrintsAsItself<T>(text, price.thousandths)) {  // then also the price as stated
    price.exact = true;
    price.negative = text.negative;
    price.digits = nullptr;
    return true;
  }
  const T value = DecimalValue<T>(text);
  price = Price::Binary(double(value));
  if (!std::isfinite(value)) return false;
  detail::SetStatedDecimal(text, price);
  return true;
}

// The exact price that a reader's first look at a line found: `whole` digits at `digits` and,
// after a point, `decimals` digits (whole at most 5, decimals at most 3), read as type T (float
// or double); false when T does not hold it closely enough to print as itself (see
// PrintsAsItself). Its digits are kept to be copied, unless a leading zero must go, and only
// then is its value made.
template <class T>
inline bool ExactPriceOfDigits(const char* digits, unsigned whole, unsigned decimals, bool negative,
                               Price& price) {
  // One branch, nearly always taken: as `||` the test of `whole` alone would be a branch,
  // taken the wrong way whenever a price has more or fewer whole digits than the one before.
  if ((whole <= 1) | (digits[0] != '0')) {
    // Below T's bound (2^14 for float, 2^43 for double): five whole digits reach 2^14 only
    // from 16384 on, and more than five are not read here.
    if (detail::kSelfPrinting<T> <= 99999 && whole == 5 && std::memcmp(digits, "16384", 5) >= 0) return false;
    price.digits = digits;
    price.thousandths = 0;
  } else {
    const std::uint32_t thousandths = ThousandthsOfDigits(digits, whole, decimals);
    if (thousandths >= detail::kSelfPrinting<T> * 1000) return false;
    price.digits = nullptr;
    price.thousandths = thousandths;
  }
  price.exact = true;
  price.negative = negative;
  price.wholeDigits = std::uint8_t(whole);
  price.decimalDigits = std::uint8_t(decimals);
  return true;
}

// The price of a fraction `numerator`/`denominator` (denominator not 0), with the binary
// value the reader computed, `value`, for the CSV record.
inline Price PriceFromFraction(std::int64_t numerator, std::int64_t denominator, double value) {
  Price price = Price::Binary(value);
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  if (denominator == 0 || denominator > 0xFFFF) return price;
  price.statedNumerator = std::uint64_t(numerator < 0 ? -numerator : numerator);
  price.fractionDenominator = std::uint16_t(denominator);
  price.negative = numerator < 0 || (numerator == 0 && std::signbit(value));  // 0/-4 is -0
  price.stated = true;
  return price;
}

// The longest text FormatPrice or FormatStatedPrice writes: a sign, 309 digits, the point
// and three decimals.
inline constexpr int kMaxPriceText = 320;

// Writes the price as the source states it, when it does (see above), and else as
// FormatPrice does; gives the end of the text.
inline char* FormatStatedPrice(const Price& price, char* out);
char* FormatStatedFraction(const Price& price, char* out);  // the rest, which is rare: not `exact`

// Writes the price as "%.3f" writes its binary value at `out` (room for kMaxPriceText
// characters) and gives the end of the text. No terminating NUL is written.
char* FormatPrice(double price, char* out);
inline char* FormatPrice(const Price& price, char* out);

// ---------------------------------------------------------------------------------------
// Implementation details: the decimal form is inline, since nearly every record takes it.

namespace detail {

// The decimal's value as stated, when mantissa * 10^power is exact and holds in 64 bits
// over at most 10^19.
inline void SetStatedDecimal(const DecimalText& text, Price& price) {
  std::uint64_t numerator = text.mantissa;
  int power = text.power;
  for (; power > 0 && numerator <= UINT64_MAX / 10; --power) numerator *= 10;
  if (!text.exact || power > 0 || power < -19) return;
  price.statedNumerator = numerator;
  price.statedPlaces = std::uint8_t(-power);
  price.fractionDenominator = 0;
  price.negative = text.negative;
  price.stated = true;
}

// "00" to "99", two characters each.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* WriteUnsigned(std::uint64_t value, char* out) {
  if (value < 100000) {
    // Nearly every price: its digits counted first and written where they go, since a copy of
    // digits just stored a byte pair at a time would wait for those stores.
    const size_t n = 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000);
    char* p = out + n;
    while (value >= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
      value /= 100;
    }
    if (value >= 10)
      std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
    else
      p[-1] = char('0' + value);
    return out + n;
  }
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

// The eight decimal digits of `value` (below 10^8), the first in the lowest byte, as
// values 0 to 9: split into halves, quarters and digits in every lane at once (x / 100 is
// x * 5243 >> 19 below 10^4, x / 10 is x * 103 >> 10 below 100).
inline std::uint64_t EightDigits(std::uint32_t value) {
  std::uint64_t v = (value / 10000) | std::uint64_t(value % 10000) << 32;
  const std::uint64_t hundreds = ((v * 5243) >> 19) & 0x0000007F0000007Full;
  v = hundreds | (v - 100 * hundreds) << 16;
  const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000Full;
  return tens | (v - 10 * tens) << 8;
}

inline char* WriteThousandths(bool negative, std::uint64_t thousandths, char* out) {
  *out = '-';
  out += negative;
  if (thousandths < 100000000) {
    // Nearly every price: five digits of the whole part and three decimals at once, the whole
    // part's leading zeros dropped, with no branch on the number's length. Writes up to
    // three bytes past the text's end, into the room kMaxPriceText leaves.
    const std::uint64_t digits = EightDigits(std::uint32_t(thousandths));
    // The whole part's digits by comparisons, not from the digits just made: the next record's
    // place then waits for no more than the value.
    const unsigned whole = 1 + (thousandths >= 10000) + (thousandths >= 100000) + (thousandths >= 1000000) +
                           (thousandths >= 10000000);
    const unsigned zeros = 5 - whole;
    const std::uint64_t text = digits | 0x3030303030303030ull;
    const std::uint64_t shown = text >> (8 * zeros);
    std::memcpy(out, &shown, 8);
    const std::uint32_t decimals = std::uint32_t('.') | std::uint32_t(text >> 40) << 8;
    std::memcpy(out + whole, &decimals, 4);
    return out + whole + 4;
  }
  out = WriteUnsigned(thousandths / 1000, out);
  const unsigned decimals = unsigned(thousandths % 1000);
  out[0] = '.';
  out[1] = char('0' + decimals / 100);
  std::memcpy(out + 2, kDigitPairs + 2 * (decimals % 100), 2);
  return out + 4;
}

// An exact price's digits as its line writes them (Price::digits), its decimals padded with
// zeros to three, with no loop and no branch on their number. Writes a few bytes past the
// text's end, into the room kMaxPriceText leaves.
inline char* WriteDigits(const Price& price, char* out) {
  *out = '-';
  out += price.negative;
  const unsigned whole = price.wholeDigits, decimals = price.decimalDigits;
  std::uint64_t integer;
  std::memcpy(&integer, price.digits, 8);
  integer = whole == 0 ? '0' : integer;  // ".5" is 0.500
  std::memcpy(out, &integer, 8);
  out += whole + (whole == 0);
  const std::uint32_t fraction = DecimalsPadded(price.digits, whole, decimals);
  out[0] = '.';
  std::memcpy(out + 1, &fraction, 4);
  return out + 4;
}

inline char* WriteExact(const Price& price, char* out) {
  return price.digits ? WriteDigits(price, out) : WriteThousandths(price.negative, price.thousandths, out);
}

}  // namespace detail

inline char* FormatPrice(const Price& price, char* out) {
  return price.exact ? detail::WriteExact(price, out) : FormatPrice(price.value, out);
}

// An exact price is a decimal of at most three places: its thousandths are as stated.
inline char* FormatStatedPrice(const Price& price, char* out) {
  return price.exact ? detail::WriteExact(price, out) : FormatStatedFraction(price, out);
}

}  // namespace engine
