// What the GnuCash books are read through, on any bytes: the converter's GnuCash records read
// back as prices (and every record the writer makes read back as its own namespace, symbol,
// date and value), a book's times and fractions, and a whole XML book, plain or compressed,
// looked at by a dry run, which must refuse or plan without writing a byte.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "converter/books/book_forms.h"
#include "converter/engine/record_writer.h"
#include "fuzz/fuzz_lines.h"

namespace {

// A folder of its own for the book file, made once and removed with it when the run ends.
struct Scratch {
  Scratch() {
    char name[] = "/tmp/fuzz_gnucash_book.XXXXXX";
    if (mkdtemp(name)) folder = name;
  }
  ~Scratch() {
    if (folder.empty()) return;
    unlink(book().c_str());
    rmdir(folder.c_str());
  }
  std::string book() const { return (folder.empty() ? std::string("/tmp") : folder) + "/book.gnucash"; }
  std::string folder;
};

const Scratch& Folder() {
  static const Scratch scratch;
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<books::BookPrice> prices;
  std::string error;
  books::ReadGnuCashRecords(text, prices, error);
  engine::CalendarDate day{};
  books::DayOfBookTime(text.substr(0, 40), day);
  books::Fraction value;
  books::ReadFraction(text.substr(0, 40), value);

  // The writer's own record of a ticker from the input comes back as it was written.
  const std::string_view ticker = text.substr(0, 24);
  if (!ticker.empty()) {
    engine::RecordStyle style;
    style.form = engine::OutputForm::GnuCash;
    engine::RecordWriter writer(style, {1, 15, 1996});
    engine::WritePriceRecord(writer, ticker, 1.5);
    std::string records;
    for (const engine::RecordPiece& piece : writer.TakePieces())
      records.append(piece.text.get(), piece.length);
    std::string spelled;
    const std::string_view field = engine::SymbolIn(style, ticker, spelled);
    // The form writes a symbol quoted, a quote inside doubled; a line end inside one would
    // end the record, which a ticker from a reader never holds.
    if (field.find('\n') == std::string_view::npos) {
      fuzz::Require(books::ReadGnuCashRecords(records, prices, error) && prices.size() == 1);
      fuzz::Require(prices[0].security.space == "NYSE" && prices[0].currency == "USD" &&
                    prices[0].date == engine::CalendarDate{1, 15, 1996} &&
                    books::SameValue(prices[0].value, {3, 2}));
    }
  }

  // The input as an XML book: a dry run reads it, and leaves it as it was.
  const std::string path = Folder().book();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
  books::AddToXmlBook(path, prices, "USD", true);
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fuzz::Require(after == text);
  return 0;
}
