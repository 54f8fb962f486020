// The number scanners and the price format, against the C library as the oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "converter/engine/number_scan.h"
#include "converter/engine/price_format.h"

namespace {

using engine::DecimalScan;
using engine::ScanDecimal;

// Checks the decimal and integer scanners and the price formatter, on tables of edge cases and on
// seeded random input. The random tests take strtof, strtod and snprintf as the reference, so they
// depend on the library rounding correctly. Prices reach the formatter either as a binary double
// or as a Price built from scanned digits, and both routes must print the same text.
std::string Formatted(double price) {
  char text[engine::kMaxPriceText];
  // FormatPrice returns the number of characters it wrote, which sets the string's length without
  // needing a terminator.
  return std::string(text, engine::FormatPrice(price, text));
}

// Declared ahead because the kept-digits test calls this overload before its body appears.
std::string Formatted(const engine::Price& price);

std::string Printf(double price) {
  // The largest double has 309 digits before the point; with a sign, the point, three decimals and
  // the terminator that makes 315 characters.
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", price);
  return text;
}

// An exponent without digits is left unread, so 1e+ matches just the 1. Unlike strtod, the scanner
// refuses inf and nan and reads 0x1p3 as 0, stopping at the x. The length includes leading blanks.
TEST(ScanDecimal, TakesTheLongestPrefixOfItsForm) {
  const struct {
    const char* text;
    bool matched;
    int length;
    double value;
  } cases[] = {
      // text          matched  chars read  value
      {"100.25", true, 6, 100.25},
      {"  \t\n12x", true, 6, 12},
      {"+5", true, 2, 5},
      {"-.5", true, 3, -0.5},
      {"5.", true, 2, 5},
      {".", false, 0, 0},
      {"-", false, 0, 0},
      {"", false, 0, 0},
      {"1e", true, 1, 1},
      {"1e+", true, 1, 1},
      {"1E2x", true, 3, 100},
      {"1.5e-1", true, 6, 0.15},
      {"1.2.3", true, 3, 1.2},
      {"1,234.50", true, 1, 1},
      {"inf", false, 0, 0},
      {"nan", false, 0, 0},
      {"0x1p3", true, 1, 0},
      {"00000000000000000000000000123.5", true, 31, 123.5},
      {"0.000000000000000000000000001", true, 29, 1e-27},
  };
  for (const auto& c : cases) {
    const DecimalScan<double> scan = ScanDecimal<double>(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(scan.matched, c.matched) << c.text;
    // Without a match, the end and the value are left unchecked.
    if (!c.matched) continue;
    EXPECT_EQ(scan.end - c.text, c.length) << c.text;
    EXPECT_EQ(scan.value, c.value) << c.text;
  }
}

TEST(ScanDecimal, OverflowIsInfinityAndUnderflowIsZero) {
  const auto scanFloat = [](const char* text) {
    return ScanDecimal<float>(text, text + std::strlen(text)).value;
  };
  EXPECT_TRUE(std::isinf(scanFloat("1e39")));
  // This is 2^128 - 2^103, exactly halfway between the largest float and 2^128; the tie goes to
  // even, which here means infinity.
  EXPECT_TRUE(std::isinf(scanFloat("-340282356779733661637539395458142568448")));
  EXPECT_EQ(scanFloat("1e-50"), 0.0f);
  // -0 compares equal to 0, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(scanFloat("-0")));
  const char* huge = "1e400";
  EXPECT_TRUE(std::isinf(ScanDecimal<double>(huge, huge + 5).value));
}

// Random texts of the grammar: the scanner must give what strtof and strtod give, which
// glibc rounds correctly, for the fast path and the exact reader alike.
TEST(ScanDecimal, AgreesWithTheCLibraryOnRandomNumbers) {
  // A fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 random(20261222);
  const auto digits = [&](int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += char('0' + random() % 10);
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    text += digits(int(random() % 12));
    if (random() % 2) text += '.' + digits(int(random() % 12));
    // Both digit runs may come out empty; the 7 turns a bare sign or point into a number, such as
    // "-." into "-.7".
    if (text.find_first_of("0123456789") == std::string::npos) text += '7';
    // The cast comes before the subtraction because the generator's result is unsigned and would
    // wrap below 45. Exponents run from -45 to 44, enough to push a float into overflow and
    // underflow.
    if (random() % 5 == 0) text += 'e' + std::to_string(int(random() % 90) - 45);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    char* libraryEnd;
    const float expectedFloat = std::strtof(begin, &libraryEnd);
    const DecimalScan<float> f = ScanDecimal<float>(begin, end);
    ASSERT_TRUE(f.matched) << text;
    ASSERT_EQ(f.end, libraryEnd) << text;
    // Comparing bytes also tells -0 from 0, which == would not.
    ASSERT_EQ(std::memcmp(&f.value, &expectedFloat, sizeof(float)), 0) << text;
    const double expectedDouble = std::strtod(begin, nullptr);
    const DecimalScan<double> d = ScanDecimal<double>(begin, end);
    ASSERT_EQ(std::memcmp(&d.value, &expectedDouble, sizeof(double)), 0) << text;
  }
}

// A price kept as its digits must print exactly as the binary value the reader would hold,
// right up to the magnitudes where single and double precision stop allowing it.
TEST(PriceFromDecimal, KeptDigitsPrintAsTheBinaryValue) {
  // Gives whether single and double precision kept the digits.
  const auto check = [](const std::string& text) -> std::pair<bool, bool> {
    const engine::DecimalText decimal = engine::ScanDecimalText(text.data(), text.data() + text.size());
    engine::Price single, twice;
    EXPECT_TRUE(engine::PriceFromDecimal<float>(decimal, single)) << text;
    EXPECT_TRUE(engine::PriceFromDecimal<double>(decimal, twice)) << text;
    EXPECT_EQ(Formatted(single), Formatted(double(std::strtof(text.c_str(), nullptr)))) << text;
    EXPECT_EQ(Formatted(twice), Formatted(std::strtod(text.c_str(), nullptr))) << text;
    return {single.exact, twice.exact};
  };
  using Kept = std::pair<bool, bool>;
  // Below 16384 floats lie at most 2^-10 apart, less than a thousandth, so three decimals survive.
  // From 16384 on the gap is 2^-9, about 0.00195, and they no longer do.
  EXPECT_EQ(check("16383.999"), Kept(true, true));
  EXPECT_EQ(check("16384"), Kept(false, true));  // float spacing is 2^-9 from here on
  EXPECT_EQ(check("-0.000"), Kept(true, true));
  // The same limit for double is 2^43, or 8796093022208, where its spacing also grows to 2^-9.
  EXPECT_EQ(check("8796093022207.999"), Kept(false, true));
  EXPECT_EQ(check("8796093022208"), Kept(false, false));
  EXPECT_EQ(check("0.0625"), Kept(false, false));  // four places: printed from the binary value
  EXPECT_EQ(check("15e1"), Kept(true, true));
  std::mt19937_64 random(5);
  for (int i = 0; i < 100000; ++i) {
    // Drawing the bit width first spreads the values over all magnitudes. The largest, 2^53 - 1
    // thousandths, is about 9.007e12 and so lies beyond the double limit of 2^43.
    const std::uint64_t thousandths = random() % (std::uint64_t(1) << (random() % 54));
    // Adding 1000 and dropping the first digit keeps leading zeros: 12007 thousandths give 12 and
    // 1007, hence "12.007".
    std::string text =
        std::to_string(thousandths / 1000) + "." + std::to_string(1000 + thousandths % 1000).substr(1);
    check(random() % 2 ? text : "-" + text);
  }
}

std::string Formatted(const engine::Price& price) {
  char text[engine::kMaxPriceText];
  return std::string(text, engine::FormatPrice(price, text));
}

// The length covers all the digits even when the value is cut: 70000 reads five characters and
// yields 70000 - 65536 = 4464.
TEST(ScanInteger, NeedsADigitAndKeepsTheLow16Bits) {
  const struct {
    const char* text;
    bool matched;
    int length;
    int value;
  } cases[] = {
      {"12", true, 2, 12},      {" -7/", true, 3, -7},       {"+", false, 0, 0},      {"/2", false, 0, 0},
      {"70000", true, 5, 4464}, {"-32768", true, 6, -32768}, {"12,345", true, 2, 12},
  };
  for (const auto& c : cases) {
    const engine::IntegerScan scan = engine::ScanInteger(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(scan.matched, c.matched) << c.text;
    if (!c.matched) continue;
    EXPECT_EQ(scan.end - c.text, c.length) << c.text;
    EXPECT_EQ(scan.low16, c.value) << c.text;
  }
}

// Exact ties go to the even digit: 0.0625 is 62.5 thousandths and gives 0.062, 0.1875 is 187.5 and
// gives 0.188. The double nearest 0.0005 lies just above the half and rounds up. A negative value
// that rounds to zero keeps its sign.
TEST(FormatPrice, WritesWhatPrintfWrites) {
  const struct {
    double price;
    const char* text;
  } cases[] = {
      {0.5, "0.500"},
      {100, "100.000"},
      {-0.25, "-0.250"},
      {100.5, "100.500"},
      {0.0625, "0.062"},
      {0.1875, "0.188"},
      {-0.0001, "-0.000"},
      {-0.0, "-0.000"},
      {0.0005, "0.001"},
      {0.00049999, "0.000"},
      {1e-300, "0.000"},
      {double(1234567.891f), "1234567.875"},
      {1234567.891, "1234567.891"},
      {99999.999f, "100000.000"},
      {1e20, "100000000000000000000.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Formatted(c.price), c.text) << c.price;
  // Around 2^43, where the exact integer path hands over to the library.
  for (double edge : {std::ldexp(1.0, 43), std::nextafter(std::ldexp(1.0, 43), 0.0), -std::ldexp(1.0, 43),
                      1.7976931348623157e308, 4.9e-324})
    EXPECT_EQ(Formatted(edge), Printf(edge)) << edge;
}

TEST(FormatPrice, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 random(961);
  for (int i = 0; i < 300000; ++i) {
    double price;
    switch (i % 4) {
      case 0: {  // any bit pattern that is a finite number
        const std::uint64_t bits = random();
        std::memcpy(&price, &bits, sizeof price);
        // Infinities and NaNs are passed over; this continue belongs to the for loop, not the
        // switch.
        if (!std::isfinite(price)) continue;
        break;
      }
      case 1:  // prices as files carry them, in single precision
        // The trip through float leaves the value a single-precision reader would hold: 99999.999
        // becomes 100000.
        price = double(float(double(random() % 100000000) / 1000.0));
        break;
      case 2:  // exact halves of a thousandth, where ties to even decides
        price = double(random() % 2000000 * 2 + 1) / 2048.0;
        break;
      default:  // every magnitude from tiny to huge
        price = std::ldexp(double(random() % 1000000), int(random() % 120) - 60);
    }
    // The hexadecimal form shows the failing value exactly, where the default output would round
    // it to six digits.
    ASSERT_EQ(Formatted(price), Printf(price)) << std::hexfloat << price;
  }
}

}  // namespace
