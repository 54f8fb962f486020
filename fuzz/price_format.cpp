// FormatPrice against printf's "%.3f" on any double the input's bytes make.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "converter/engine/price_format.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  double price = 0;
  // A short input leaves the remaining bytes of price zero.
  std::memcpy(&price, data, size < sizeof price ? size : sizeof price);
  if (!std::isfinite(price)) return 0;
  char ours[engine::kMaxPriceText];
  char* end = engine::FormatPrice(price, ours);
  // The longest finite double needs 315 bytes here: sign, 309 digits, point, three decimals and
  // NUL.
  char theirs[400];
  const int length = std::snprintf(theirs, sizeof theirs, "%.3f", price);
  // Lengths are compared first, so memcmp stays within both texts.
  fuzz::Require(length == end - ours && std::memcmp(ours, theirs, size_t(length)) == 0);
  return 0;
}
