// What a conversion adds to a GnuCash book, and what the book holds already, whatever the
// book's form (SQLite or XML): the prices of the conversion's records, the book's commodities
// and prices, and the plan of what to add. Pure logic; sqlite_book.cpp and xml_book.cpp read
// and write the books.
//
// A price is added once: the book keeps one price of a security in a currency per day. A
// price already there for the same security, currency and day is kept, not doubled, and so
// is one there with another value, which is named as a conflict. Securities the book lacks
// are made under their namespace, with the ticker as symbol and name and a fraction of
// 1/10000; the currency is made in the CURRENCY namespace when the book has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/engine/calendar.h"

namespace books {

// A value as GnuCash keeps one, an exact fraction: 78 5/16 is 783125/10000 or 1253/16.
struct Fraction {
  std::int64_t num = 0, denom = 1;  // denom > 0
};
bool SameValue(Fraction a, Fraction b);
// "78.3125" for a value a decimal shows exactly, else "1253/17".
std::string ShownAsNumber(Fraction value);

// A commodity as a book names it: namespace and symbol ("NYSE", "IBM"; "CURRENCY", "USD").
struct Commodity {
  std::string space, symbol;
  friend bool operator==(const Commodity&, const Commodity&) = default;
};
inline constexpr char kCurrencySpace[] = "CURRENCY";
inline constexpr std::int64_t kSecurityFraction = 10000;
inline constexpr std::int64_t kCurrencyFraction = 100;
// "NYSE:IBM", as the closing line names a security.
std::string ShownAsName(const Commodity& commodity);

// A price of a conversion, to add.
struct BookPrice {
  Commodity security;
  std::string currency;  // "USD"
  engine::CalendarDate date;
  Fraction value;
};

// The records of a conversion in the GnuCash form, without its header line
// ("\"NYSE\",\"IBM\",150.625,1996-01-15,USD\n" a record), as prices; false, with `error`
// saying what, for a line that is not such a record, or a value a fraction of 64 bits
// cannot hold.
bool ReadGnuCashRecords(std::string_view records, std::vector<BookPrice>& prices, std::string& error);

// A price the book holds: of `commodity` in `currency`, on the day `day`.
struct HeldPrice {
  Commodity commodity, currency;
  engine::CalendarDate day;
  Fraction value;
};

// What a book holds that adding prices to it looks at.
struct BookContents {
  std::vector<Commodity> commodities;
  std::vector<HeldPrice> prices;
};

// What to do to a book, and what to say of it.
struct BookChanges {
  std::vector<Commodity> securities;     // to make, in the order of their first price
  bool makeCurrency = false;             // the prices' currency is not in the book yet
  std::vector<const BookPrice*> prices;  // to add, in the order of the records
  std::uint64_t already = 0;             // prices the book (or an earlier record) holds
  std::vector<std::string> conflicts;    // "NYSE:IBM on 1996-01-15: 150.625 USD in the book, 151 here"
};

// The changes that add `prices` (all in `currency`) to a book holding `contents`: a price of a
// security, currency and day that the book or an earlier record holds is not added again.
BookChanges PlanBookChanges(const BookContents& contents, const std::vector<BookPrice>& prices,
                            const std::string& currency);

// The day of a GnuCash time as a book writes it, "1996-01-15 10:59:00" (UTC, as SQLite books
// keep it) or "1996-01-15 10:59:00 +0000" (as XML books do): GnuCash's neutral time of day
// stands for its date wherever the user is; any other time is the date in the local time
// zone, as GnuCash shows the price. False for any other text.
bool DayOfBookTime(std::string_view text, engine::CalendarDate& day);

// The time of a price added on `date`: GnuCash's neutral time of day, 10:59 UTC, which is the
// same date in every time zone from UTC-10 to UTC+13 ("1996-01-15 10:59:00").
std::string NeutralTimeOf(engine::CalendarDate date);

// A new GnuCash identity: 32 hexadecimal digits of the system's random bytes.
std::string NewGuid();

// "1253/16" as a fraction; false for anything else.
bool ReadFraction(std::string_view text, Fraction& value);

}  // namespace books
