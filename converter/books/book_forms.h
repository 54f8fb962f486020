// The two forms GnuCash saves a book in, each read and written by a file of its own, and what
// adding to either one gives back. Inside converter/books only; gnucash_book.h is its face.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/books/book_prices.h"

namespace books {

// What adding prices to a book did, or, on a dry run, would do.
struct BookOutcome {
  std::string failure;  // why nothing was written; empty when the book took the prices
  std::uint64_t added = 0, already = 0;
  std::vector<std::string> created;    // the securities made, "NYSE:IBM"
  std::vector<std::string> conflicts;  // BookChanges::conflicts
};

// The outcome of `changes`, made (or, on a dry run, to be made) without a failure.
BookOutcome OutcomeOf(const BookChanges& changes);

// Adds `prices` (in `currency`) to the SQLite book at host path `host`, in one transaction:
// nothing on a dry run, or when anything fails.
BookOutcome AddToSqliteBook(const std::string& host, const std::vector<BookPrice>& prices,
                            const std::string& currency, bool dryRun);

// Adds `prices` to the XML book at host path `host` (compressed or not, as it is): the whole
// file written anew, or nothing, with GnuCash's backup of the previous file beside it.
BookOutcome AddToXmlBook(const std::string& host, const std::vector<BookPrice>& prices,
                         const std::string& currency, bool dryRun);

}  // namespace books
