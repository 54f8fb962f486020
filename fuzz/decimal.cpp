// The decimal scanner against the C library on texts of its grammar's characters: the same
// end and the same bits, in single and in double precision; and a price kept as its digits
// prints exactly as the binary value would.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "converter/engine/number_scan.h"
#include "converter/engine/price_format.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Only digits, points, signs, exponent letters and blanks, where strtod reads our grammar.
  static const char kAlphabet[] = "0123456789.eE+- \t";
  std::string text;
  for (size_t i = 0; i < size && i < 200; ++i) text += kAlphabet[data[i] % (sizeof kAlphabet - 1)];
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  char* libraryEnd;
  const float f = std::strtof(begin, &libraryEnd);
  const engine::DecimalScan<float> scanF = engine::ScanDecimal<float>(begin, end);
  if (libraryEnd == begin) {
    fuzz::Require(!scanF.matched);
    return 0;
  }
  fuzz::Require(scanF.matched && scanF.end == libraryEnd);
  fuzz::Require(std::memcmp(&f, &scanF.value, sizeof f) == 0);
  const double d = std::strtod(begin, nullptr);
  const engine::DecimalScan<double> scanD = engine::ScanDecimal<double>(begin, end);
  fuzz::Require(scanD.matched && std::memcmp(&d, &scanD.value, sizeof d) == 0);

  // A price kept as its decimal digits must print as its binary value would.
  const engine::DecimalText decimal = engine::ScanDecimalText(begin, end);
  const auto samePrint = [](const engine::Price& kept, double binary) {
    char a[engine::kMaxPriceText], b[engine::kMaxPriceText];
    const long lengthA = engine::FormatPrice(kept, a) - a, lengthB = engine::FormatPrice(binary, b) - b;
    return lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0;
  };
  engine::Price price;
  if (engine::PriceFromDecimal<float>(decimal, price) && price.exact) fuzz::Require(samePrint(price, f));
  if (engine::PriceFromDecimal<double>(decimal, price) && price.exact) fuzz::Require(samePrint(price, d));
  return 0;
}
