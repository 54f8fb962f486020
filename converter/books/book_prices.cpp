// What a conversion adds to a GnuCash book: the records read as prices, and the plan.
#include "converter/books/book_prices.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "platform/kernel/text.h"

namespace books {
namespace {

// A quoted field of the GnuCash form, a quote inside doubled, and the comma after it.
bool ReadQuotedField(std::string_view& line, std::string& field) {
  // A doubled quote adds one quote and the search goes on behind the pair, so "A""B", gives A"B.
  // The closing quote must have a comma after it; a field that ends the line is refused. On
  // success `line` starts at the next field.
  field.clear();
  if (line.empty() || line.front() != '"') return false;
  size_t at = 1;
  for (;;) {
    const size_t quote = line.find('"', at);
    if (quote == std::string_view::npos) return false;
    field.append(line.substr(at, quote - at));
    if (quote + 1 < line.size() && line[quote + 1] == '"') {
      field.push_back('"');
      at = quote + 2;
      continue;
    }
    if (quote + 1 >= line.size() || line[quote + 1] != ',') return false;
    line.remove_prefix(quote + 2);
    return true;
  }
}

// The field up to the next comma (or the line's end), and the comma.
std::string_view TakeField(std::string_view& line) {
  // Without a comma the whole rest is the field and `line` ends up empty, which is how a record's
  // last field is read.
  const size_t comma = line.find(',');
  const std::string_view field = line.substr(0, comma);
  line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
  return field;
}

// The number must fill the whole text: from_chars takes no leading blank or plus sign, and a value
// too large for `Number` is an error rather than cut short. It does take a minus sign, so callers
// that want none check the first character themselves.
template <class Number>
bool ReadWhole(std::string_view text, Number& number) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// "150.625" as 150625/1000, with its own digits.
bool ReadDecimal(std::string_view text, Fraction& value) {
  // 150.625 gives units 150, part 625 and denom 1000, so 150 * 1000 + 625 = 150625. The fraction
  // is not reduced: 150.50 stays 15050/100.
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view decimals = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // Eighteen decimals are the limit because 10^18 still fits in 64 signed bits and 10^19 does not.
  // A bare "150." is refused, as is a sign in front of the digits.
  if (whole.empty() || !win16::IsAsciiDigit(whole.front()) || decimals.size() > 18 ||
      (dot != std::string_view::npos && decimals.empty()))
    return false;
  std::int64_t denom = 1;
  for (size_t i = 0; i < decimals.size(); ++i) denom *= 10;
  std::int64_t units = 0, part = 0;
  if (!ReadWhole(whole, units) ||
      (!decimals.empty() && (!win16::IsAsciiDigit(decimals.front()) || !ReadWhole(decimals, part))))
    return false;
  if (__builtin_mul_overflow(units, denom, &value.num) || __builtin_add_overflow(value.num, part, &value.num))
    return false;
  value.denom = denom;
  return true;
}

// "1996-01-15" as a date.
bool ReadIsoDate(std::string_view text, engine::CalendarDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::int16_t year = 0, month = 0, day = 0;
  if (!ReadWhole(text.substr(0, 4), year) || !ReadWhole(text.substr(5, 2), month) ||
      !ReadWhole(text.substr(8, 2), day))
    return false;
  // Set before the calendar check, so `date` means something only when the result is true.
  date = {month, day, year};
  return engine::IsValidDate(month, day, year);
}

using DayKey = std::tuple<std::string, std::string, std::string, std::int16_t, std::int16_t, std::int16_t>;

// The value is no part of the key, so a second price for the same day meets the first one even
// when they differ.
DayKey KeyOf(const Commodity& commodity, const std::string& currency, engine::CalendarDate day) {
  return {commodity.space, commodity.symbol, currency, day.year, day.month, day.day};
}

std::string ShownAsDate(engine::CalendarDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace

bool SameValue(Fraction a, Fraction b) {
  // Cross-multiplied in 128 bits, where two 64-bit factors cannot overflow: 150625/1000 equals
  // 1205/8, since both products are 1205000.
  return static_cast<__int128>(a.num) * b.denom == static_cast<__int128>(b.num) * a.denom;
}

std::string ShownAsNumber(Fraction value) {
  // A denominator of twos and fives alone ends as a decimal: shown so, to its last digit.
  std::int64_t rest = value.denom;
  while (rest % 2 == 0) rest /= 2;
  while (rest % 5 == 0) rest /= 5;
  // Any other prime factor left in the denominator, as in 1253/17, would make the digits below
  // repeat without end.
  if (rest != 1 || value.denom <= 0) return std::to_string(value.num) + "/" + std::to_string(value.denom);
  const bool negative = value.num < 0;
  // Widened before the sign is turned, because the lowest 64-bit number has no positive
  // counterpart in 64 bits.
  unsigned __int128 magnitude = negative ? -static_cast<__int128>(value.num) : value.num;
  std::string text = std::to_string(static_cast<unsigned long long>(magnitude / value.denom));
  unsigned __int128 remainder = magnitude % value.denom;
  if (remainder) text.push_back('.');
  // Long division, one digit a turn: 1253/16 leaves 5 after 78, then gives 3, 1, 2 and 5 with
  // nothing left, so 78.3125.
  while (remainder) {
    remainder *= 10;
    text.push_back(char('0' + int(remainder / value.denom)));
    remainder %= value.denom;
  }
  return negative ? "-" + text : text;
}

std::string ShownAsName(const Commodity& commodity) { return commodity.space + ":" + commodity.symbol; }

bool ReadGnuCashRecords(std::string_view records, std::vector<BookPrice>& prices, std::string& error) {
  prices.clear();
  size_t number = 0;
  while (!records.empty()) {
    ++number;
    const size_t end = records.find('\n');
    std::string_view line = records.substr(0, end);
    records.remove_prefix(end == std::string_view::npos ? records.size() : end + 1);
    BookPrice price;
    // The order matters, as each reader takes its field off the front of `line`. The chain stops
    // at the first field that fails, and whatever the currency then picks up does not count, since
    // `read` is false. An empty line fails here too.
    const bool read = ReadQuotedField(line, price.security.space) &&
                      ReadQuotedField(line, price.security.symbol) &&
                      ReadDecimal(TakeField(line), price.value) && ReadIsoDate(TakeField(line), price.date);
    price.currency = std::string(TakeField(line));
    if (!read || price.currency.size() != 3) {
      // Records are numbered from 1. Those read before the bad one are still in `prices`, so a
      // caller must not use them after false.
      error = "record " + std::to_string(number) + " is not a price GnuCash can keep";
      return false;
    }
    prices.push_back(std::move(price));
  }
  return true;
}

BookChanges PlanBookChanges(const BookContents& contents, const std::vector<BookPrice>& prices,
                            const std::string& currency) {
  BookChanges changes;
  const Commodity priceCurrency{kCurrencySpace, currency};
  // True even when there turns out to be no price to add; whoever acts on it has to look at
  // `prices` as well.
  changes.makeCurrency = true;
  for (const Commodity& commodity : contents.commodities)
    if (commodity == priceCurrency) changes.makeCurrency = false;
  // The value held for each security, currency and day: the book's first, then the records'.
  std::map<DayKey, Fraction> held;
  // A price given in something other than a currency is left out, so a security whose symbol
  // happens to be "USD" cannot pass for the currency.
  for (const HeldPrice& price : contents.prices)
    if (price.currency.space == kCurrencySpace)
      held.emplace(KeyOf(price.commodity, price.currency.symbol, price.day), price.value);
  std::set<std::pair<std::string, std::string>> known;
  for (const Commodity& commodity : contents.commodities) known.emplace(commodity.space, commodity.symbol);
  for (const BookPrice& price : prices) {
    // emplace leaves an existing entry alone, so the first value for a key wins. With records of
    // 150.625 and then 151 for one security and day, the first is added and the second counts as
    // already held and as a conflict.
    const auto [there, added] = held.emplace(KeyOf(price.security, price.currency, price.date), price.value);
    if (added) {
      // Points into the caller's `prices`, which must stay alive and unchanged for as long as the
      // plan is used.
      changes.prices.push_back(&price);
      // Reached only for a price that is added, so a security is made once, and not at all when
      // its prices are all held.
      if (known.emplace(price.security.space, price.security.symbol).second)
        changes.securities.push_back(price.security);
      continue;
    }
    ++changes.already;
    if (!SameValue(there->second, price.value))
      changes.conflicts.push_back(ShownAsName(price.security) + " on " + ShownAsDate(price.date) + ": " +
                                  ShownAsNumber(there->second) + " " + price.currency + " kept, not " +
                                  ShownAsNumber(price.value));
  }
  return changes;
}

bool DayOfBookTime(std::string_view text, engine::CalendarDate& day) {
  // "YYYY-MM-DD hh:mm:ss", then an offset "+hhmm" or "-hhmm" or nothing (UTC).
  if (text.size() < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
  int hour = 0, minute = 0, second = 0, offset = 0;
  if (!ReadIsoDate(text.substr(0, 10), day) || !ReadWhole(text.substr(11, 2), hour) ||
      !ReadWhole(text.substr(14, 2), minute) || !ReadWhole(text.substr(17, 2), second))
    return false;
  const std::string_view zone = text.substr(19);
  if (!zone.empty()) {
    int hhmm = 0;
    if (zone.size() != 6 || zone[0] != ' ' || (zone[1] != '+' && zone[1] != '-') ||
        !ReadWhole(zone.substr(2), hhmm))
      return false;
    // The offset's digits are read as one number: "-0530" gives 530, so 5 * 60 + 30 = 330 minutes,
    // or -19800 seconds.
    offset = (hhmm / 100 * 60 + hhmm % 100) * 60 * (zone[1] == '-' ? -1 : 1);
  }
  std::tm utc{};
  utc.tm_year = day.year - 1900, utc.tm_mon = day.month - 1, utc.tm_mday = day.day;
  utc.tm_hour = hour, utc.tm_min = minute, utc.tm_sec = second;
  // timegm takes the fields as UTC whatever the local zone; subtracting the offset gives the true
  // instant, so 05:59 -0500 becomes 10:59 UTC.
  const std::time_t instant = timegm(&utc) - offset;
  std::tm shown{};
  // Adding a day before the second remainder keeps the time of day positive for instants before
  // 1970, where % gives a negative result. 10:59 on 1969-12-31 is -46860, which becomes 39540.
  if ((instant % 86400 + 86400) % 86400 == (10 * 60 + 59) * 60) {
    gmtime_r(&instant, &shown);  // the neutral time: its own date
  } else if (!localtime_r(&instant, &shown)) {
    return false;
  }
  // The date can differ from the one in the text: 02:00 UTC on January 15 is January 14 in a zone
  // five hours behind.
  day = {std::int16_t(shown.tm_mon + 1), std::int16_t(shown.tm_mday), std::int16_t(shown.tm_year + 1900)};
  return true;
}

// Carries no offset, and DayOfBookTime reads it back as the same date, so a price added now is
// found as held next time.
std::string NeutralTimeOf(engine::CalendarDate date) { return ShownAsDate(date) + " 10:59:00"; }

std::string NewGuid() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    // May deliver fewer bytes than asked, or be interrupted by a signal; the loop keeps what came
    // and asks for the rest.
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0)
      got += size_t(n);
    else if (errno != EINTR)
      break;  // a system without the call: the library's own source, below
  }
  if (got < sizeof bytes) {
    std::random_device device;
    for (; got < sizeof bytes; ++got) bytes[got] = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string guid;
  for (const unsigned char byte : bytes) guid.push_back(kHex[byte >> 4]), guid.push_back(kHex[byte & 15]);
  return guid;
}

bool ReadFraction(std::string_view text, Fraction& value) {
  const size_t slash = text.find('/');
  // Demanding a positive denominator keeps the rule of Fraction, which SameValue and ShownAsNumber
  // rely on. The numerator may be negative, and `value` may be partly set when the result is
  // false.
  return slash != std::string_view::npos && ReadWhole(text.substr(0, slash), value.num) &&
         ReadWhole(text.substr(slash + 1), value.denom) && value.denom > 0;
}

}  // namespace books
