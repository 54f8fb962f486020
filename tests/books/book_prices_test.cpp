// What a conversion adds to a GnuCash book: its records read as exact prices, a book's times
// read as days, and the plan that adds a price once, names a conflict and makes what is
// missing. The books themselves are filled and read back by GnuCash in tests/finance.
#include "converter/books/book_prices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using books::BookPrice;
using books::Fraction;
using engine::CalendarDate;

constexpr CalendarDate kDay{1, 15, 1996};

TEST(BookPrices, RecordsOfTheGnuCashFormAreReadAsExactPrices) {
  std::vector<BookPrice> prices;
  std::string error;
  ASSERT_TRUE(books::ReadGnuCashRecords(
      "\"NYSE\",\"IBM\",78.3125,1996-01-15,USD\n\"NASDAQ\",\"Q\"\"\",1,2000-02-29,EUR\n", prices, error))
      << error;
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices[0].security, (books::Commodity{"NYSE", "IBM"}));
  EXPECT_TRUE(books::SameValue(prices[0].value, {1253, 16}));
  EXPECT_EQ(prices[0].value.denom, 10000);  // the digits as written
  EXPECT_EQ(prices[0].date, kDay);
  EXPECT_EQ(prices[1].security, (books::Commodity{"NASDAQ", "Q\""}));
  EXPECT_EQ(prices[1].currency, "EUR");
  EXPECT_EQ(prices[1].date, (CalendarDate{2, 29, 2000}));

  struct Refused {
    const char* record;
  } const refused[] = {
      {"NYSE,\"IBM\",1,1996-01-15,USD\n"},                         // a field without quotes
      {"\"NYSE\",\"IBM,1,1996-01-15,USD\n"},                       // a quote that does not end
      {"\"NYSE\",\"IBM\",1.,1996-01-15,USD\n"},                    // a point without decimals
      {"\"NYSE\",\"IBM\",-1,1996-01-15,USD\n"},                    // no price is negative
      {"\"NYSE\",\"IBM\",1,1996-02-30,USD\n"},                     // no such day
      {"\"NYSE\",\"IBM\",1,1996-01-15\n"},                         // no currency
      {"\"NYSE\",\"IBM\",99999999999999999999,1996-01-15,USD\n"},  // more than 64 bits hold
      {"\"NYSE\",\"IBM\",9223372036854775.808,1996-01-15,USD\n"},  // the same, once scaled
  };
  for (const Refused& row : refused)
    EXPECT_FALSE(books::ReadGnuCashRecords(row.record, prices, error)) << row.record;
  EXPECT_EQ(error, "record 1 is not a price GnuCash can keep");
}

TEST(BookPrices, ValuesAreShownAsTheirDecimalsWhereTheyEnd) {
  struct Row {
    Fraction value;
    const char* shown;
  } const rows[] = {
      {{1253, 16}, "78.3125"}, {{150625, 1000}, "150.625"},
      {{100, 1}, "100"},       {{-5, 2}, "-2.5"},
      {{1, 3}, "1/3"},         {{7, 6}, "7/6"},
  };
  for (const Row& row : rows) EXPECT_EQ(books::ShownAsNumber(row.value), row.shown) << row.shown;
}

// Sets TZ for one test, and puts it back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) was_ = was, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    had_ ? setenv("TZ", was_.c_str(), 1) : unsetenv("TZ");
    tzset();
  }

 private:
  std::string was_;
  bool had_ = false;
};

TEST(BookPrices, ABooksTimeIsTheDayGnuCashShowsItOn) {
  struct Row {
    const char* zone;
    const char* time;
    bool read;
    CalendarDate day;
  } const rows[] = {
      // zone           time in the book                read   day
      {"UTC", "1996-01-15 10:59:00", true, {1, 15, 1996}},
      {"UTC", "1996-01-15 23:30:00 -0500", true, {1, 16, 1996}},
      {"Pacific/Kiritimati", "1996-01-15 10:59:00", true, {1, 15, 1996}},  // neutral: its own date
      {"Pacific/Kiritimati", "1996-01-15 11:00:00", true, {1, 16, 1996}},  // UTC+14: the next day
      {"Pacific/Pago_Pago", "1996-01-15 10:59:00 +0000", true, {1, 15, 1996}},
      {"America/New_York", "1996-01-15 03:00:00", true, {1, 14, 1996}},
      {"UTC", "1969-12-31 10:59:00", true, {12, 31, 1969}},
      {"UTC", "1996-01-15", false, {}},
      {"UTC", "1996-01-15 10:59:00 UTC", false, {}},
      {"UTC", "1996-13-01 10:59:00", false, {}},
  };
  for (const Row& row : rows) {
    const TimeZone zone(row.zone);
    CalendarDate day{};
    EXPECT_EQ(books::DayOfBookTime(row.time, day), row.read) << row.zone << " " << row.time;
    if (row.read) {
      EXPECT_EQ(day, row.day) << row.zone << " " << row.time;
    }
  }
  EXPECT_EQ(books::NeutralTimeOf(kDay), "1996-01-15 10:59:00");
}

BookPrice Price(const char* symbol, Fraction value, CalendarDate date = kDay, const char* space = "NYSE") {
  return {{space, symbol}, "USD", date, value};
}

TEST(BookPrices, APriceIsAddedOnceAndAConflictIsKeptAndNamed) {
  books::BookContents book;
  book.commodities = {{"CURRENCY", "USD"}, {"NYSE", "IBM"}, {"NYSE", "XON"}};
  book.prices = {{{"NYSE", "IBM"}, {"CURRENCY", "USD"}, kDay, {1253, 16}},
                 {{"NYSE", "XON"}, {"CURRENCY", "EUR"}, kDay, {1, 1}},  // another currency holds nothing here
                 {{"NYSE", "XON"}, {"CURRENCY", "USD"}, {1, 14, 1996}, {1, 1}}};  // another day neither
  const std::vector<BookPrice> prices = {
      Price("IBM", {783125, 10000}),           // the same value, in other digits: there already
      Price("XON", {2, 1}),                    // added: the book's are of another currency and day
      Price("MSFT", {45669, 1000}),            // added, and MSFT made
      Price("MSFT", {45669, 1000}),            // the same file given twice: there already
      Price("MSFT", {45, 1}),                  // an earlier record's value is kept, and named
      Price("MSFT", {46, 1}, {1, 16, 1996}),   // another day: added
      Price("MSFT", {45, 1}, kDay, "NASDAQ"),  // another namespace, another security
  };
  const books::BookChanges changes = books::PlanBookChanges(book, prices, "USD");
  EXPECT_FALSE(changes.makeCurrency);
  ASSERT_EQ(changes.prices.size(), 4u);
  EXPECT_EQ(changes.prices[0], &prices[1]);
  EXPECT_EQ(changes.prices[1], &prices[2]);
  EXPECT_EQ(changes.prices[2], &prices[5]);
  EXPECT_EQ(changes.prices[3], &prices[6]);
  EXPECT_EQ(changes.already, 3u);
  EXPECT_EQ(changes.securities, (std::vector<books::Commodity>{{"NYSE", "MSFT"}, {"NASDAQ", "MSFT"}}));
  EXPECT_EQ(changes.conflicts, std::vector<std::string>{"NYSE:MSFT on 1996-01-15: 45.669 USD kept, not 45"});

  const books::BookChanges intoEmpty = books::PlanBookChanges({}, {Price("IBM", {1, 1})}, "USD");
  EXPECT_TRUE(intoEmpty.makeCurrency);
  EXPECT_EQ(intoEmpty.securities, (std::vector<books::Commodity>{{"NYSE", "IBM"}}));

  // A conflict with the book itself names the book's value first.
  book.prices.resize(1);
  EXPECT_EQ(books::PlanBookChanges(book, {Price("IBM", {56204, 1000})}, "USD").conflicts,
            std::vector<std::string>{"NYSE:IBM on 1996-01-15: 78.3125 USD kept, not 56.204"});
}

TEST(BookPrices, IdentitiesAreNewEachTime) {
  const std::string a = books::NewGuid(), b = books::NewGuid();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
