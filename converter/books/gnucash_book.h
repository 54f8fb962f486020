// Prices straight into a GnuCash book (--to=gnucash --into=BOOK), in either form GnuCash
// saves one: its default compressed XML file, or SQLite. The conversion's records are made
// in the GnuCash form in memory, read as prices, and added to the book: those it does not
// hold yet, with the securities it lacks (book_prices.h). A book that GnuCash has open is
// refused, and so is a file that is no GnuCash book or one of a version this code does not
// know; nothing is written then, nor on a dry run.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "converter/books/book_forms.h"
#include "converter/engine/conversion_result.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/output_form.h"

namespace books {

// Converts the files at `sources` (of `type`, with the price date `date`) into the GnuCash book
// at `to.into`, in `to.style`'s namespace and currency. The result names the book, or the file
// that failed and why; `outcome` says what was added, found there already and made.
engine::ConversionResult ConvertIntoBook(engine::ConversionType type,
                                         std::span<const std::string_view> sources, engine::CalendarDate date,
                                         const engine::ConversionOutput& to, BookOutcome& outcome);

}  // namespace books
