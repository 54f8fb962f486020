// "%.3f" without printf: exact, locale-free and quick on the prices that files carry.
// Below 2^43 an integer path rounds the binary value itself; above, std::to_chars does.
#include "converter/engine/price_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

using Wide = unsigned __int128;

std::uint64_t PowerOfTen(unsigned n) {
  std::uint64_t power = 1;
  while (n--) power *= 10;
  return power;
}

// Writes `digits` as `places` decimals with zeros before them (places <= 19).
char* WriteDecimals(std::uint64_t digits, unsigned places, char* out) {
  for (unsigned i = places; i-- > 0;) {
    out[i] = char('0' + digits % 10);
    digits /= 10;
  }
  return out + places;
}

}  // namespace

char* FormatStatedFraction(const Price& price, char* out) {
  if (!price.stated) return FormatPrice(price, out);
  unsigned places;
  Wide scaled;  // the magnitude times 10^places
  if (price.fractionDenominator == 0) {
    places = std::max(3u, unsigned(price.statedPlaces));
    scaled = Wide(price.statedNumerator) * PowerOfTen(places - price.statedPlaces);
  } else if (std::has_single_bit(price.fractionDenominator)) {
    // n / 2^k has exactly k decimals: n * 5^k / 10^k.
    const unsigned k = unsigned(std::countr_zero(price.fractionDenominator));
    places = std::max(3u, k);
    scaled = Wide(price.statedNumerator) * PowerOfTen(places) / price.fractionDenominator;
  } else {
    places = 6;  // rounded, half away from zero
    const Wide twice = Wide(price.statedNumerator) * PowerOfTen(places) * 2 + price.fractionDenominator;
    scaled = twice / (Wide(price.fractionDenominator) * 2);
  }
  const Wide unit = PowerOfTen(places);
  *out = '-';
  out += price.negative;
  out = detail::WriteUnsigned(std::uint64_t(scaled / unit), out);
  *out++ = '.';
  return WriteDecimals(std::uint64_t(scaled % unit), places, out);
}

char* FormatPrice(double price, char* out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(price);
  const int biased = int((bits >> 52) & 0x7ff);
  // Below 2^43 the mantissa times 1000 fits in 64 bits, and the rounding below is exact.
  if (biased >= 1023 + 43) {
    return std::to_chars(out, out + kMaxPriceText, price, std::chars_format::fixed, 3).ptr;
  }
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  const std::uint64_t mantissa = biased ? fraction | (std::uint64_t(1) << 52) : fraction;
  const int shift = biased ? 1075 - biased : 1074;  // |price| = mantissa / 2^shift, shift >= 10

  // thousandths = |price| * 1000 rounded to the nearest integer, ties to even.
  const std::uint64_t scaled = mantissa * 1000;  // below 2^63
  std::uint64_t thousandths = 0;
  if (shift < 64) {
    thousandths = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (thousandths & 1))) ++thousandths;
  }
  // From a shift of 64 on, |price| * 1000 is below one half and rounds to 0.
  return detail::WriteThousandths(bits >> 63, thousandths, out);
}

}  // namespace engine
