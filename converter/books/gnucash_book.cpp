// Prices straight into a GnuCash book: the book's form told from its first bytes, the
// conversion made in memory, and its prices handed to the form's writer.
#include "converter/books/gnucash_book.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/kernel/file.h"

namespace books {
namespace {

// Other also stands for a file that cannot be opened or read.
enum class BookFile { Sqlite, Xml, Other };

// The form of the book at host path `host`, by its first bytes: SQLite's header, gzip's, or
// XML's start.
BookFile FormOfBook(const std::string& host) {
  const HFILE file = _lopen(host.c_str(), OF_READ);
  if (file == HFILE_ERROR) return BookFile::Other;
  // A file shorter than 16 bytes gives a shorter view, so the zeros that fill the array are not
  // taken for its contents.
  char head[16] = {};
  const long long got = win16::ReadFileAt(file, 0, head, sizeof head);
  _lclose(file);
  const std::string_view start(head, got > 0 ? size_t(got) : 0);
  // The length is given because the header's sixteenth byte is a zero, at which a view made from
  // the literal alone would stop and so never match.
  if (start == std::string_view("SQLite format 3\0", 16)) return BookFile::Sqlite;
  // For gzip only the two leading bytes are looked at; what is packed inside is not checked here.
  if (start.starts_with("\x1f\x8b") || start.starts_with("<?xml") || start.starts_with("<gnc-v2"))
    return BookFile::Xml;
  return BookFile::Other;
}

}  // namespace

BookOutcome OutcomeOf(const BookChanges& changes) {
  BookOutcome outcome;
  outcome.added = changes.prices.size();
  outcome.already = changes.already;
  // The plan may ask for the currency with no price to add; then nothing is reported as made. The
  // currency's code comes from the first planned price, so the records behind the plan must still
  // exist.
  if (changes.makeCurrency && !changes.prices.empty())
    outcome.created.push_back(ShownAsName({kCurrencySpace, changes.prices.front()->currency}));
  for (const Commodity& security : changes.securities) outcome.created.push_back(ShownAsName(security));
  outcome.conflicts = changes.conflicts;
  return outcome;
}

engine::ConversionResult ConvertIntoBook(engine::ConversionType type,
                                         std::span<const std::string_view> sources, engine::CalendarDate date,
                                         const engine::ConversionOutput& to, BookOutcome& outcome) {
  // Cleared first, so that a return before the book is touched does not leave an earlier call's
  // counts behind.
  outcome = {};
  std::string host;
  // The book is found and its form told before anything is converted, so a wrong path fails before
  // the sources are read.
  const win16::PathLookup found = win16::ResolveDosPath(to.into, host);
  if (found == win16::PathLookup::Missing)
    return engine::ConversionFailed(to.into, "there is no book there: make it in GnuCash and save it first");
  if (found != win16::PathLookup::Found)
    return engine::ConversionFailed(to.into, win16::PathLookupFailure(found));
  host = win16::FollowLinks(host);  // a book reached through a link: its target
  const BookFile form = FormOfBook(host);
  if (form == BookFile::Other)
    return engine::ConversionFailed(to.into, "it is no GnuCash book (neither XML nor SQLite)");
  engine::ConversionOutput inMemory = to;
  // The records must come back in the result, because ReadGnuCashRecords below takes its prices
  // from there.
  inMemory.keepRecords = true;
  engine::ConversionResult result = engine::ConvertFiles(type, sources, date, inMemory);
  if (!result) return result;
  std::vector<BookPrice> prices;
  std::string error;
  if (!ReadGnuCashRecords(result.records, prices, error)) return engine::ConversionFailed(to.into, error);
  // The text has been turned into prices, so the caller gets a result without it.
  result.records = {};
  // Both writers get the dry-run flag and report through the same outcome, so what follows does
  // not depend on the form.
  outcome = form == BookFile::Sqlite ? AddToSqliteBook(host, prices, to.style.currency, to.dryRun)
                                     : AddToXmlBook(host, prices, to.style.currency, to.dryRun);
  if (!outcome.failure.empty()) return engine::ConversionFailed(to.into, outcome.failure);
  // The path as the caller gave it, not the resolved host path.
  result.path = to.into;
  result.added = outcome.added, result.alreadyHeld = outcome.already;
  return result;
}

}  // namespace books
