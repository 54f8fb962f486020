// Prices into a GnuCash book saved as SQLite, through the system's SQLite library, loaded
// only when a book is written. Everything happens in one transaction, begun as a writer
// ("BEGIN IMMEDIATE"), so that GnuCash cannot open the book between the check of its lock
// table and the prices' going in: a book that GnuCash has open has a row in "gnclock".
#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "converter/books/book_forms.h"
#include "platform/kernel/module.h"

namespace books {
namespace {

// The table versions of GnuCash's SQLite books that this code writes: GnuCash 3 to 5.
constexpr int kCommoditiesVersion = 1;
constexpr int kPricesVersion = 3;

struct SqliteCalls {
  decltype(sqlite3_open_v2)* open;
  decltype(sqlite3_close_v2)* close;
  decltype(sqlite3_errmsg)* errmsg;
  decltype(sqlite3_busy_timeout)* busyTimeout;
  decltype(sqlite3_exec)* exec;
  decltype(sqlite3_prepare_v2)* prepare;
  decltype(sqlite3_bind_text)* bindText;
  decltype(sqlite3_bind_int64)* bindInt64;
  decltype(sqlite3_bind_null)* bindNull;
  decltype(sqlite3_step)* step;
  decltype(sqlite3_reset)* reset;
  decltype(sqlite3_finalize)* finalize;
  decltype(sqlite3_column_text)* columnText;
  decltype(sqlite3_column_int64)* columnInt64;
};

// The library's calls, loaded at the first book; nullptr, with `failure` saying why, when
// the system has no SQLite library.
const SqliteCalls* LoadSqlite(std::string& failure) {
  static win16::SharedLibrary library;
  static SqliteCalls calls;
  static const bool loaded =
      library.Load("libsqlite3.so.0") && library.Find("sqlite3_open_v2", calls.open) &&
      library.Find("sqlite3_close_v2", calls.close) && library.Find("sqlite3_errmsg", calls.errmsg) &&
      library.Find("sqlite3_busy_timeout", calls.busyTimeout) && library.Find("sqlite3_exec", calls.exec) &&
      library.Find("sqlite3_prepare_v2", calls.prepare) &&
      library.Find("sqlite3_bind_text", calls.bindText) &&
      library.Find("sqlite3_bind_int64", calls.bindInt64) &&
      library.Find("sqlite3_bind_null", calls.bindNull) && library.Find("sqlite3_step", calls.step) &&
      library.Find("sqlite3_reset", calls.reset) && library.Find("sqlite3_finalize", calls.finalize) &&
      library.Find("sqlite3_column_text", calls.columnText) &&
      library.Find("sqlite3_column_int64", calls.columnInt64);
  if (!loaded) failure = library.failure() + ": install the package libsqlite3-0";
  return loaded ? &calls : nullptr;
}

// One open book, and the statements made on it; every call says whether it succeeded, and
// the first failure is kept, worded for the user.
class Book {
 public:
  explicit Book(const SqliteCalls& sql) : sql_(sql) {}
  ~Book() {
    for (sqlite3_stmt* statement : statements_) sql_.finalize(statement);
    if (db_) sql_.close(db_);
  }
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  bool Open(const std::string& host) {
    if (sql_.open(host.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      return Fail("it could not be opened");
    sql_.busyTimeout(db_, 5000);  // another writer of the book, for a moment
    return true;
  }
  bool Run(const char* text) {
    return sql_.exec(db_, text, nullptr, nullptr, nullptr) == SQLITE_OK || Fail("it could not be written");
  }
  // A statement of this book, made once; nullptr when it cannot be made (no such table:
  // the file is no GnuCash book).
  sqlite3_stmt* Statement(const char* text) {
    sqlite3_stmt* statement = nullptr;
    if (sql_.prepare(db_, text, -1, &statement, nullptr) != SQLITE_OK) {
      Fail(nullptr);
      return nullptr;
    }
    statements_.push_back(statement);
    return statement;
  }
  // Steps `statement` through its rows, giving each to `row`; false when a step failed.
  template <class Row>
  bool EachRow(sqlite3_stmt* statement, Row row) {
    int step;
    while ((step = sql_.step(statement)) == SQLITE_ROW) row(statement);
    sql_.reset(statement);
    return step == SQLITE_DONE || Fail("it could not be read");
  }
  // Runs an insertion with its values bound: texts (a null pointer for NULL) and numbers.
  bool Insert(sqlite3_stmt* statement, std::initializer_list<const std::string*> texts,
              std::initializer_list<std::int64_t> numbers) {
    int column = 1;
    for (const std::string* text : texts)
      text ? sql_.bindText(statement, column++, text->data(), int(text->size()), SQLITE_TRANSIENT)
           : sql_.bindNull(statement, column++);
    for (const std::int64_t number : numbers) sql_.bindInt64(statement, column++, number);
    const int step = sql_.step(statement);
    sql_.reset(statement);
    return step == SQLITE_DONE || Fail("it could not be written");
  }
  std::string Text(sqlite3_stmt* statement, int column) const {
    const unsigned char* text = sql_.columnText(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  std::int64_t Number(sqlite3_stmt* statement, int column) const {
    return sql_.columnInt64(statement, column);
  }
  // Fails with `why` and the library's own words after a colon; with no `why`, the file is
  // no book.
  bool Fail(const char* why) {
    if (!failure_.empty()) return false;
    failure_ = why ? std::string(why) + ": " + (db_ ? sql_.errmsg(db_) : "out of memory")
                   : "it is no GnuCash book (" + std::string(sql_.errmsg(db_)) + ")";
    return false;
  }
  bool Refuse(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
    return false;
  }
  const std::string& failure() const { return failure_; }

 private:
  const SqliteCalls& sql_;
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  std::string failure_;
};

// The book's versions of the tables written, and no lock of GnuCash's: false, with why, for
// a book that cannot be written now.
bool CheckBook(Book& book) {
  sqlite3_stmt* versions = book.Statement("SELECT table_name, table_version FROM versions");
  bool gnucash = false;
  std::int64_t commodities = 0, prices = 0;
  if (!versions || !book.EachRow(versions, [&](sqlite3_stmt* row) {
        const std::string table = book.Text(row, 0);
        if (table == "Gnucash") gnucash = true;
        if (table == "commodities") commodities = book.Number(row, 1);
        if (table == "prices") prices = book.Number(row, 1);
      }))
    return false;
  if (!gnucash) return book.Refuse("it is no GnuCash book (it has no GnuCash version)");
  if (commodities != kCommoditiesVersion || prices != kPricesVersion)
    return book.Refuse(
        "it is a GnuCash book of a version Pricemill does not know (its tables of commodities "
        "and prices are of versions " +
        std::to_string(commodities) + " and " + std::to_string(prices) + ")");
  sqlite3_stmt* locks = book.Statement("SELECT Hostname, PID FROM gnclock");
  std::string holder;
  if (!locks || !book.EachRow(locks, [&](sqlite3_stmt* row) {
        holder = book.Text(row, 0) + ", process " + std::to_string(book.Number(row, 1));
      }))
    return false;
  if (!holder.empty())
    return book.Refuse("GnuCash has the book open (on " + holder + "): close it in GnuCash, and try again");
  return true;
}

// The identities of a book's commodities, both ways.
struct Identities {
  std::map<std::string, Commodity> commodityOf;                       // by guid
  std::map<std::pair<std::string, std::string>, std::string> guidOf;  // by namespace and symbol
  void Add(const std::string& guid, const Commodity& commodity) {
    commodityOf.emplace(guid, commodity);
    guidOf.emplace(std::pair(commodity.space, commodity.symbol), guid);
  }
};

// The book's commodities, with their identities, and its prices.
bool ReadBook(Book& book, BookContents& contents, Identities& ids) {
  sqlite3_stmt* commodities = book.Statement("SELECT guid, namespace, mnemonic FROM commodities");
  if (!commodities || !book.EachRow(commodities, [&](sqlite3_stmt* row) {
        contents.commodities.push_back({book.Text(row, 1), book.Text(row, 2)});
        ids.Add(book.Text(row, 0), contents.commodities.back());
      }))
    return false;
  sqlite3_stmt* prices =
      book.Statement("SELECT commodity_guid, currency_guid, date, value_num, value_denom FROM prices");
  return prices && book.EachRow(prices, [&](sqlite3_stmt* row) {
    const auto commodity = ids.commodityOf.find(book.Text(row, 0));
    const auto currency = ids.commodityOf.find(book.Text(row, 1));
    HeldPrice held;
    held.value = {book.Number(row, 3), book.Number(row, 4)};
    // A price of a commodity the book does not have, or of no day, prices nothing added here.
    if (commodity != ids.commodityOf.end() && currency != ids.commodityOf.end() && held.value.denom > 0 &&
        DayOfBookTime(book.Text(row, 2), held.day)) {
      held.commodity = commodity->second, held.currency = currency->second;
      contents.prices.push_back(std::move(held));
    }
  });
}

// The changes made in the book: the currency and the securities, then the prices.
bool WriteChanges(Book& book, const BookChanges& changes, const std::string& currency, Identities& ids) {
  sqlite3_stmt* commodity = book.Statement(
      "INSERT INTO commodities(guid, namespace, mnemonic, fullname, cusip, quote_source, quote_tz, fraction, "
      "quote_flag) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
  sqlite3_stmt* price = book.Statement(
      "INSERT INTO prices(guid, commodity_guid, currency_guid, date, source, type, value_num, value_denom) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  if (!commodity || !price) return false;
  const std::string empty, currencySource = "currency";
  const auto make = [&](const Commodity& made, bool isCurrency) {
    const std::string guid = NewGuid();
    ids.Add(guid, made);
    // A currency as GnuCash writes its own: USD's name and ISO number it knows, others by code.
    const bool dollar = isCurrency && made.symbol == "USD";
    const std::string name = dollar ? "US Dollar" : made.symbol, code = dollar ? "840" : "";
    return book.Insert(
        commodity,
        {&guid, &made.space, &made.symbol, &name, &code, isCurrency ? &currencySource : nullptr, &empty},
        {isCurrency ? kCurrencyFraction : kSecurityFraction, isCurrency ? 1 : 0});
  };
  if (changes.makeCurrency && !make({kCurrencySpace, currency}, true)) return false;
  for (const Commodity& security : changes.securities)
    if (!make(security, false)) return false;
  const std::string& currencyGuid = ids.guidOf.at({kCurrencySpace, currency});
  const std::string source = "user:price", type = "last";
  for (const BookPrice* added : changes.prices) {
    const std::string& securityGuid = ids.guidOf.at({added->security.space, added->security.symbol});
    const std::string guid = NewGuid(), time = NeutralTimeOf(added->date);
    if (!book.Insert(price, {&guid, &securityGuid, &currencyGuid, &time, &source, &type},
                     {added->value.num, added->value.denom}))
      return false;
  }
  return true;
}

}  // namespace

BookOutcome AddToSqliteBook(const std::string& host, const std::vector<BookPrice>& prices,
                            const std::string& currency, bool dryRun) {
  BookOutcome outcome;
  const SqliteCalls* sql = LoadSqlite(outcome.failure);
  if (!sql) return outcome;
  Book book(*sql);
  BookContents contents;
  Identities ids;
  // Begun as a writer even on a dry run, whose answer holds only while GnuCash keeps away.
  if (!book.Open(host) || !book.Run("BEGIN IMMEDIATE") || !CheckBook(book) ||
      !ReadBook(book, contents, ids)) {
    outcome.failure = book.failure();
    return outcome;
  }
  const BookChanges changes = PlanBookChanges(contents, prices, currency);
  // What is not committed goes with the connection, the book as it was.
  if (!dryRun && (!WriteChanges(book, changes, currency, ids) || !book.Run("COMMIT"))) {
    outcome.failure = book.failure();
    return outcome;
  }
  return OutcomeOf(changes);
}

}  // namespace books
