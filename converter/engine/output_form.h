// The forms a conversion can write its prices in, each form's record and each form's
// spelling of a symbol: the CSV price record, which stays the default byte for byte, and the
// forms today's finance programs read.
//
//   csv        "IBM",150.625,"1/15/96","   " CR LF      the CSV price record: the ticker in
//                                                       quotes and unchanged, the year folded
//   gnucash    "NYSE","IBM",150.625,1996-01-15,USD      GnuCash's price importer, with a
//                                                       header line naming the columns
//   ledger     P 1996-01-15 IBM 150.625 USD             Ledger's and hledger's price directive
//   beancount  1996-01-15 price IBM 150.625 USD         Beancount's price directive
//
// The modern forms carry the price date with its full year, the same three decimals as the
// record, and a currency; their lines end in a line feed alone. Every record is the same
// five parts: a head, the symbol, a middle, the price and a tail; only the symbol and the
// price change from one record of a conversion to the next (RecordLayout).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "converter/engine/calendar.h"

namespace engine {

enum class OutputForm : std::uint8_t { Csv, GnuCash, Ledger, Beancount };

struct OutputFormInfo {
  OutputForm form;
  const char* name;       // as the command line's --to= names it
  const char* extension;  // of the file written beside the source
};

// The form named `name` ("csv", "gnucash", "ledger", "beancount"), or nullptr.
const OutputFormInfo* FindOutputForm(std::string_view name);
const OutputFormInfo& InfoOf(OutputForm form);

// How the records of a conversion are written.
class SymbolMap;

struct RecordStyle {
  OutputForm form = OutputForm::Csv;
  std::string currency = "USD";              // the modern forms' currency
  std::string gnucashNamespace = "NYSE";     // the exchange GnuCash files the securities under
  std::shared_ptr<const SymbolMap> symbols;  // the user's names in the modern forms, if any
};

// Where a conversion writes, and in which form.
struct ConversionOutput {
  RecordStyle style;
  // Empty: beside the source, with the form's extension (MakeOutputPath's rule). "-": the
  // program's standard output. Anything else: that path, replaced whole as the CSV is.
  std::string path;
  // A Ledger journal or a Beancount file to add the prices to, instead of `path`: the
  // prices it does not hold yet are added, every other byte stays, and it is written whole
  // or not at all; a link to it is kept and its target replaced; it is made when missing.
  std::string into;
  // With `into`: convert and count what would be added, but write nothing.
  bool dryRun = false;
  // The records are kept in memory, in the result, and nothing is written (`path` and
  // `into` aside): for a GnuCash book, which is no file of records (converter/books).
  bool keepRecords = false;
};

// The parts of a form's records that are the same for every record of a conversion: a
// record is head, symbol, middle, price and tail; a file of the form starts with `header`.
struct RecordLayout {
  std::string header;  // GnuCash's column names; empty for the other forms
  std::string head, middle, tail;
};

// The layout of `style`'s records for the price date `date`, given with its full year: the
// modern forms write it as 1996-01-15, the CSV record as 1/15/96 (FoldYear's short year).
RecordLayout LayoutOf(const RecordStyle& style, CalendarDate date);

// The symbol as `style`'s form writes it: `ticker` itself when the form writes it as it
// stands, as nearly every ticker is written (capitals and digits); else its spelling, made
// in `spelled`. The modern forms write a ticker in capitals, so that one security has one
// commodity whichever service quoted it ("low" and "LOW" are both LOW); the CSV record
// takes the ticker unchanged.
std::string_view SymbolIn(const RecordStyle& style, std::string_view ticker, std::string& spelled);

// True when `style`'s form writes `ticker` as it stands: always in the CSV record; in the
// others when its spelling below gives the ticker itself.
bool WrittenAsItIs(const RecordStyle& style, std::string_view ticker);

// A currency as the modern forms take it: three ASCII letters, in capitals ("usd" gives
// "USD"); false for anything else.
bool ReadCurrencyCode(std::string_view text, std::string& code);

// A GnuCash namespace as the CSV form can carry it: one to 40 characters of UTF-8 text
// without control characters; false for anything else.
bool IsNamespaceName(std::string_view text);

// Appends `text` as UTF-8, which the modern forms' readers want: what is UTF-8 already stays,
// and any other byte is taken for the Windows-1252 character it stands for (0xE9 is é), as
// the period's files were written; a byte that stands for none becomes U+FFFD.
// `unmapped`, when given, writes a byte that stands for no character instead.
void AppendAsUtf8(std::string& out, std::string_view text,
                  void (*unmapped)(std::string& out, unsigned char byte) = nullptr);

// A text as a GnuCash field: as UTF-8 (AppendAsUtf8), in double quotes, a quote inside
// doubled ("Q\"" gives "Q""").
void AppendGnuCashField(std::string& out, std::string_view text);

// The symbol as Ledger and hledger read it, in capitals: as it is when it is letters alone,
// else in double quotes ("BRK A", "DJ 30"), as UTF-8 (AppendAsUtf8). Inside the quotes a
// byte that ends a quoted name or a line for either reader (a control character, '"',
// ';'), a byte that stands for no character, and the escape's own '_' are written '_' and
// two hex digits ("A;B" gives "A_3BB"),
// so that distinct symbols stay distinct; a symbol that is the prices' `currency` itself,
// which Ledger cannot price in itself, takes a '_' at its end ("USD_").
void AppendLedgerCommodity(std::string& out, std::string_view ticker, std::string_view currency);

// The symbol as a Beancount commodity: capitals, digits and ' . _ - , starting with a
// capital and ending with a capital or a digit, 2 to 24 characters. The symbol is taken in
// capitals; distinct symbols then give distinct commodities:
//   - capitals, digits and dots stay; a blank becomes '-' (BRK A gives BRK-A, DJ 30 DJ-30);
//   - every other byte, a dot or blank at the end, and the first character when it is not a
//     capital, are written "_" and two hex digits ('-' gives _2D, '_' _5F);
//   - a symbol of one character, or one that starts with an escape, is put after "X'"
//     (T gives X'T, 3M gives X'_33M): no other commodity holds an apostrophe;
//   - a result longer than 24 characters keeps its first 10 and adds "'" and 13 digits of
//     base 32 (0-9, A-V) of a 64-bit hash of the whole symbol, so that two symbols of a
//     book meet only by a chance of about one in 2^64.
void AppendBeancountCommodity(std::string& out, std::string_view ticker);

}  // namespace engine
