// Prices as the CSV price file writes them: exactly what printf's "%.3f" gives.
//
// The digits are those of the binary value rounded to three decimals, ties to even on the
// exact binary value (0.0625 gives 0.062), a minus sign whenever the sign bit is set (-0.0001
// gives -0.000), and every digit of a large value. The common prices take an exact integer
// path; the rest go through std::to_chars, which is exact too.
#pragma once

namespace engine {

// The longest text FormatPrice writes: a sign, 309 digits, the point and three decimals.
inline constexpr int kMaxPriceText = 320;

// Writes `price` as "%.3f" would at `out` (room for kMaxPriceText characters) and gives the
// end of the text. No terminating NUL is written.
char* FormatPrice(double price, char* out);

}  // namespace engine
