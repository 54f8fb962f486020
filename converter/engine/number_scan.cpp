// The decimal scanner and its conversions; see number_scan.h.
#include "converter/engine/number_scan.h"

namespace engine {
namespace {

// Clinger's fast path: a mantissa and a power of ten that T holds exactly give the
// correctly rounded quotient or product in one operation.
template <class T>
struct Limits;
template <>
struct Limits<float> {
  static constexpr std::uint64_t kExactMantissa = std::uint64_t(1) << 24;
  static constexpr int kExactPower = 10;
};
template <>
struct Limits<double> {
  static constexpr std::uint64_t kExactMantissa = std::uint64_t(1) << 53;
  static constexpr int kExactPower = 22;
};
template <class T>
constexpr T kPowersOfTen[] = {T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
                              T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15),
                              T(1e16), T(1e17), T(1e18), T(1e19), T(1e20), T(1e21), T(1e22)};

// The power of ten of the first nonzero digit, to tell overflow from underflow when the
// exact reader says a long text is out of range.
long LeadingPowerOfTen(const char* p, const char* end) {
  long power = 0;
  bool found = false;
  const char* integer = p;
  while (p < end && IsDigit(*p)) ++p;
  for (const char* q = integer; q < p && !found; ++q)
    if (*q != '0') power = (p - q) - 1, found = true;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    for (; p < end && IsDigit(*p); ++p)
      if (!found && *p != '0') power = -(p - fraction + 1), found = true;
  }
  long exponent = 0;
  bool negative = false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    for (; p < end && IsDigit(*p); ++p)
      if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
  }
  return power + (negative ? -exponent : exponent);
}

}  // namespace

template <class T>
T DecimalValue(const DecimalText& text) {
  using L = Limits<T>;
  if (text.exact) {
    if (text.mantissa == 0) return text.negative ? -T(0) : T(0);
    if (text.mantissa <= L::kExactMantissa && text.power >= -L::kExactPower && text.power <= L::kExactPower) {
      const T mantissa = T(text.mantissa);
      const T value =
          text.power < 0 ? mantissa / kPowersOfTen<T>[-text.power] : mantissa * kPowersOfTen<T>[text.power];
      return text.negative ? -value : value;
    }
  }
  // Everything else goes to the library's exact reader, which wants no leading '+'.
  T value{};
  const std::errc ec = std::from_chars(text.digits, text.end, value, std::chars_format::general).ec;
  if (ec == std::errc::result_out_of_range) {
    value = LeadingPowerOfTen(text.digits, text.end) > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (ec != std::errc()) {
    value = T(0);  // cannot happen for a text the scanner matched
  }
  return text.negative ? -value : value;
}

template float DecimalValue<float>(const DecimalText&);
template double DecimalValue<double>(const DecimalText&);

}  // namespace engine
