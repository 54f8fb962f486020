// The user's names for securities in the modern forms: the map file's lines, and the names
// written in each form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "converter/engine/record_writer.h"
#include "converter/engine/symbol_map.h"

namespace {

// Reads `map` for `form`, then writes a record at 1.5 dated 1/15/1996 for each ticker in turn, and
// returns the writer's pieces joined in order. A map that is refused fails the test with the
// reader's own error.
std::string Records(engine::OutputForm form, const std::string& map,
                    std::initializer_list<const char*> tickers) {
  engine::RecordStyle style;
  style.form = form;
  auto symbols = std::make_shared<engine::SymbolMap>();
  std::string error;
  EXPECT_TRUE(engine::SymbolMap::Read(map, form, *symbols, error)) << error;
  style.symbols = symbols;
  engine::RecordWriter writer(style, {1, 15, 1996});
  for (const char* ticker : tickers) engine::WritePriceRecord(writer, ticker, 1.5);
  std::string text;
  // A piece is taken by its length, not as a terminated string.
  for (const engine::RecordPiece& piece : writer.TakePieces()) text.append(piece.text.get(), piece.length);
  return text;
}

TEST(SymbolMap, NamesTheCommoditiesCaseBlindBeforeTheFormsOwnSpelling) {
  // Case differs both ways: the ticker xon finds the entry XON, and MSFT finds msft. IBM has no
  // entry and keeps its own name. The namespace NASDAQ is accepted here but leaves no trace in a
  // Ledger record.
  const std::string map = "# renamed\nXON XOM\r\nmsft\tMSFT   NASDAQ  # another exchange\n\nlow Low.Co\n";
  EXPECT_EQ(Records(engine::OutputForm::Ledger, map, {"xon", "MSFT", "LOW", "IBM"}),
            "P 1996-01-15 XOM 1.500 USD\nP 1996-01-15 MSFT 1.500 USD\nP 1996-01-15 \"Low.Co\" 1.500 USD\n"
            "P 1996-01-15 IBM 1.500 USD\n");
  // The third word replaces NYSE in the first column, for MSFT alone. The quote inside Q"Q is
  // doubled, as CSV needs.
  EXPECT_EQ(Records(engine::OutputForm::GnuCash, "XON XOM\nMSFT MSFT NASDAQ\nQ Q\"Q\n", {"XON", "MSFT", "Q"}),
            "\"NYSE\",\"XOM\",1.500,1996-01-15,USD\n\"NASDAQ\",\"MSFT\",1.500,1996-01-15,USD\n"
            "\"NYSE\",\"Q\"\"Q\",1.500,1996-01-15,USD\n");
  EXPECT_EQ(Records(engine::OutputForm::Beancount, "T AT.T\n", {"t"}), "1996-01-15 price AT.T 1.500 USD\n");
}

TEST(SymbolMap, RefusesABadOrRepeatedLineNamingIt) {
  const struct {
    engine::OutputForm form;
    const char* text;
    const char* error;
  } cases[] = {
      {engine::OutputForm::Ledger, "XON\n", "1: a line is TICKER COMMODITY [NAMESPACE]"},
      {engine::OutputForm::Ledger, "XON XOM NYSE more\n", "1: a line is TICKER COMMODITY [NAMESPACE]"},
      {engine::OutputForm::Ledger, "XON XOM\nxon XOM2\n", "2: xon is given twice"},
      {engine::OutputForm::Ledger, "XON X;Y\n", "1: X;Y is no name that ledger takes"},
      {engine::OutputForm::Beancount, "# ok\nXON xom\n", "2: xom is no name that beancount takes"},
      {engine::OutputForm::Beancount, "XON X\n", "1: X is no name that beancount takes"},
      {engine::OutputForm::GnuCash, "XON XOM \xC3\n", "1: \xC3 is no namespace"},
  };
  for (const auto& c : cases) {
    // A new map for each case, since nearly all of them name XON and an earlier entry must not
    // pass for a repeat.
    engine::SymbolMap map;
    std::string error;
    EXPECT_FALSE(engine::SymbolMap::Read(c.text, c.form, map, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
