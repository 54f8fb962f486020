// "%.3f" without printf: exact, locale-free and quick on the prices that files carry.
// Below 2^43 an integer path rounds the binary value itself; above, std::to_chars does.
#include "converter/engine/price_format.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace engine {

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
