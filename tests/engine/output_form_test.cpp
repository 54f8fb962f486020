// The output forms for today's finance programs: each form's record, the symbols' spellings
// (Ledger's quoting, Beancount's commodity rule), and the options' values.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "converter/engine/aol_reader.h"
#include "converter/engine/conversion_frame.h"
#include "converter/engine/dowjones_reader.h"
#include "converter/engine/output_form.h"
#include "platform/kernel/text.h"
#include "tests/support/scratch_dir.h"

namespace {

// Sends the records through one RecordWriter and joins its pieces in the order they come. No
// conversion frame is involved, so what comes back is record lines alone: the GnuCash column line
// shows up only in the tests that call RunConversion.
std::string Records(const engine::RecordStyle& style,
                    std::initializer_list<std::pair<std::string, double>> records,
                    engine::CalendarDate date = {1, 15, 1996}) {
  engine::RecordWriter output(style, date);
  for (const auto& [ticker, price] : records) engine::WritePriceRecord(output, ticker, price);
  std::string text;
  // A piece is read by its stated length, so its buffer needs no terminating zero.
  for (const engine::RecordPiece& piece : output.TakePieces()) text.append(piece.text.get(), piece.length);
  return text;
}

// Sets the form and leaves the rest at the defaults. The expected texts lean on those defaults,
// USD as the currency and NYSE as the GnuCash namespace, so changing either default breaks them.
engine::RecordStyle Style(engine::OutputForm form) {
  engine::RecordStyle style;
  style.form = form;
  return style;
}

TEST(OutputForms, WriteOneLinePerRecordWithTheFullYearAndTheRecordsDecimals) {
  using engine::OutputForm;
  // The same four records in each form, picked for where the forms part. "BRK A" has a space,
  // which Ledger quotes and Beancount turns into a hyphen; T is too short for a Beancount
  // commodity and gets X' in front; Q" holds a quote, doubled for GnuCash and written as _22
  // elsewhere but in the CSV record; and -0.0001 rounds to zero but keeps its sign.
  const struct {
    OutputForm form;
    const char* text;
  } cases[] = {
      {OutputForm::Csv,
       "\"IBM\",150.625,\"1/15/96\",\"   \"\r\n\"BRK A\",32100.000,\"1/15/96\",\"   \"\r\n"
       "\"T\",0.062,\"1/15/96\",\"   \"\r\n\"Q\"\",-0.000,\"1/15/96\",\"   \"\r\n"},
      {OutputForm::GnuCash,
       "\"NYSE\",\"IBM\",150.625,1996-01-15,USD\n\"NYSE\",\"BRK A\",32100.000,1996-01-15,USD\n"
       "\"NYSE\",\"T\",0.062,1996-01-15,USD\n\"NYSE\",\"Q\"\"\",-0.000,1996-01-15,USD\n"},
      {OutputForm::Ledger,
       "P 1996-01-15 IBM 150.625 USD\nP 1996-01-15 \"BRK A\" 32100.000 USD\n"
       "P 1996-01-15 T 0.062 USD\nP 1996-01-15 \"Q_22\" -0.000 USD\n"},
      {OutputForm::Beancount,
       "1996-01-15 price IBM 150.625 USD\n1996-01-15 price BRK-A 32100.000 USD\n"
       "1996-01-15 price X'T 0.062 USD\n1996-01-15 price Q_22 -0.000 USD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::InfoOf(c.form).name);
    // 0.0625 ties to even, as the record's "%.3f" does; the CSV record doubles no quote.
    EXPECT_EQ(Records(Style(c.form), {{"IBM", 150.625}, {"BRK A", 32100}, {"T", 0.0625}, {"Q\"", -0.0001}}),
              c.text);
  }
  // Another currency and namespace; a year before 1000 keeps four digits.
  engine::RecordStyle style = Style(OutputForm::GnuCash);
  style.currency = "EUR";
  // The namespace is quoted as a CSV field like the symbol: each inner quote is doubled and the
  // whole is enclosed, so FRA "X" is written "FRA ""X""".
  style.gnucashNamespace = "FRA \"X\"";
  EXPECT_EQ(Records(style, {{"SAP", 1}}, {3, 5, 850}), "\"FRA \"\"X\"\"\",\"SAP\",1.000,0850-03-05,EUR\n");
}

TEST(OutputForms, TheGnuCashFileStartsWithItsColumnsAndTheFormPicksTheExtension) {
  ScratchDir scratch;
  scratch.Write("prices.txt", "Issue\nIBM 100.5\n");
  const std::string source = (scratch / "prices.txt").string();
  const struct {
    const char* name;
    const char* file;
    const char* text;
  } cases[] = {
      {"gnucash", "prices.gnucash.csv",
       "Namespace,Symbol,Price,Date,Currency\n\"NYSE\",\"IBM\",100.500,1996-01-15,USD\n"},
      {"ledger", "prices.ledger", "P 1996-01-15 IBM 100.500 USD\n"},
      {"beancount", "prices.beancount", "1996-01-15 price IBM 100.500 USD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With both paths left empty the output lands beside the source, its name made from the
    // source's stem and the form's extension: prices.txt gives prices.gnucash.csv. The lookup is
    // dereferenced at once, so the names in the table must be spelled exactly as the forms are.
    const engine::ConversionOutput to{Style(engine::FindOutputForm(c.name)->form), "", ""};
    EXPECT_EQ(engine::RunConversion(source, {1, 15, 1996}, engine::DowJonesReader{}, to),
              (scratch / c.file).string());
    EXPECT_EQ(ReadFileBytes(scratch / c.file), c.text);
  }
  EXPECT_EQ(engine::FindOutputForm("Ledger"), nullptr) << "form names are exact";
  EXPECT_EQ(engine::FindOutputForm(""), nullptr);
}

// SymbolIn must give, for each form, the very spelling that the Append functions build, or a
// symbol would be written differently depending on the path it took. The tickers sit at the edges
// of that choice: empty, one letter, a leading digit, small letters, and 24 against 25 letters,
// the most a Beancount commodity holds and one more.
TEST(OutputForms, TheWritersShortcutForASymbolAsItStandsAgreesWithTheSpellings) {
  std::vector<std::string> tickers = {"IBM",
                                      "BRK A",
                                      "T",
                                      "AB",
                                      "A1",
                                      "1A",
                                      "",
                                      "ab",
                                      "A\"B",
                                      "ABCDEFGHIJKLMNOPQRSTUVWX",
                                      "ABCDEFGHIJKLMNOPQRSTUVWXY",
                                      "\xE9T"};
  // Each byte value once between two capitals, so that no single character is left to one path
  // alone.
  for (int byte = 0; byte < 256; ++byte) tickers.push_back(std::string("A") + char(byte) + "B");
  for (const std::string& ticker : tickers) {
    std::string field, ledger, commodity;
    engine::AppendGnuCashField(field, win16::AsciiUppered(ticker));
    engine::AppendLedgerCommodity(ledger, ticker, "USD");
    engine::AppendBeancountCommodity(commodity, ticker);
    const struct {
      engine::OutputForm form;
      // AppendGnuCashField encloses the field in quotes and SymbolIn does not, so the outer pair
      // is cut off; doubled quotes inside stay. The ticker is put in capitals before the call, as
      // SymbolIn does for this form.
      std::string spelled;
    } spellings[] = {{engine::OutputForm::Csv, ticker},  // the CSV record takes the ticker as it is
                     {engine::OutputForm::GnuCash, field.substr(1, field.size() - 2)},
                     {engine::OutputForm::Ledger, ledger},
                     {engine::OutputForm::Beancount, commodity}};
    for (const auto& [form, spelled] : spellings) {
      std::string scratch;
      EXPECT_EQ(engine::SymbolIn(Style(form), ticker, scratch), spelled)
          << engine::InfoOf(form).name << " " << ticker;
    }
  }
}

// The modern forms carry the price as the source states it; the CSV record keeps the three
// decimals of the reader's binary value.
TEST(OutputForms, CarryThePriceAsTheSourceStatesIt) {
  ScratchDir scratch;
  // Two rows worked through: 78 5/16 is exactly 78.3125, which the record's three decimals tie to
  // the even 78.312. Near 1234567 single precision moves in steps of 0.125, so 1234567.891 becomes
  // 1234567.875 in the record while the modern form keeps the stated digits.
  const struct {
    const char* stated;
    const char* modern;
    const char* record;
  } cases[] = {
      {"78 5/16", "78.3125", "78.312"},  // the period's fractions, to 1/256 and beyond, exactly
      {"15/16", "0.9375", "0.938"},
      {"1/64", "0.015625", "0.016"},
      {"3 1/256", "3.00390625", "3.004"},
      {"1/3", "0.333333", "0.333"},  // any other fraction to six decimals
      {"2/3", "0.666667", "0.667"},
      {"-5 1/2", "-4.500", "-4.500"},  // as the reader adds them: -5 + 1/2
      {"0/-4", "-0.000", "-0.000"},
      {"112.71", "112.710", "112.710"},  // a decimal with its own digits, three at least
      {"56.2037", "56.2037", "56.204"},
      {"1234567.891", "1234567.891", "1234567.875"},  // beyond what single precision holds
      {"32,100", "32100.000", "32100.000"},
      {"150", "150.000", "150.000"},
  };
  // Three heading lines come before the prices and give no record. Every row then uses the same
  // ticker, and each still gets its own line, in source order.
  std::string source = "h1\nh2\nh3\n";
  for (const auto& c : cases) source += std::string("T\tX\t") + c.stated + "\n";
  scratch.Write("prices.txt", source);
  const std::string path = (scratch / "prices.txt").string();
  engine::ConversionOutput ledger{Style(engine::OutputForm::Ledger), (scratch / "out.ledger").string(), ""};
  ASSERT_TRUE(engine::RunConversion(path, {1, 15, 1996}, engine::AolReader{}, ledger));
  // Without an output argument the same source goes to the default CSV form, in prices.csv beside
  // it.
  ASSERT_TRUE(engine::RunConversion(path, {1, 15, 1996}, engine::AolReader{}));
  std::string modern, record;
  for (const auto& c : cases) {
    modern += std::string("P 1996-01-15 T ") + c.modern + " USD\n";
    record += std::string("\"T\",") + c.record + ",\"1/15/96\",\"   \"\r\n";
  }
  EXPECT_EQ(ReadFileBytes(scratch / "out.ledger"), modern);
  EXPECT_EQ(ReadFileBytes(scratch / "prices.csv"), record);
}

TEST(LedgerCommodity, IsQuotedUnlessItIsCapitalsAndKeepsEverySymbolReadableAndItsOwn) {
  // An escaped byte is an underscore and two hex digits, and the underscore itself is escaped too,
  // as _5F. That keeps A;B, written A_3BB, apart from a ticker that really reads A_3BB, written
  // A_5F3BB. The tickers are strings rather than pointers so that one can hold a zero byte.
  const struct {
    std::string ticker, written;
  } cases[] = {
      {"IBM", "IBM"},
      {"ab", "AB"},  // in capitals, whichever service quoted it
      {"BRK A", "\"BRK A\""},
      {"DJ 30", "\"DJ 30\""},
      {"BRK.A", "\"BRK.A\""},
      {"3M", "\"3M\""},
      {"A\"B", "\"A_22B\""},
      {"A'B", "\"A'B\""},
      {"A;B", "\"A_3BB\""},  // hledger takes a ';' for a comment, even in quotes
      {"A_3BB", "\"A_5F3BB\""},
      {std::string("A\0B", 3), "\"A_00B\""},
      {"A\rB", "\"A_0DB\""},
      {"A\nB", "\"A_0AB\""},
      {"USD", "\"USD_\""},  // the currency itself cannot be priced in it
      {"usd", "\"USD_\""},
      {"", "\"\""},
      {"\xE9T\xE9", "\"\xC3\xA9T\xC3\xA9\""},          // a Windows-1252 byte is its character
      {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9T\xC3\xA9\""},  // UTF-8 stays as it is, the ASCII letters in capitals
      {"A\x80\x81", "\"A\xE2\x82\xAC_81\""},           // the euro; a byte for no character
  };
  for (const auto& c : cases) {
    std::string out;
    engine::AppendLedgerCommodity(out, c.ticker, "USD");
    EXPECT_EQ(out, c.written) << c.ticker;
  }
  // Every byte inside a symbol: distinct symbols, distinct commodities.
  std::set<std::string> commodities;
  for (int byte = 0; byte < 256; ++byte) {
    std::string out;
    engine::AppendLedgerCommodity(out, std::string("A") + char(byte) + "B", "USD");
    // Small ASCII letters are left out because they fold into capitals: byte 'a' gives AAB, just
    // as 'A' does.
    if (byte < 'a' || byte > 'z') {
      EXPECT_TRUE(commodities.insert(out).second) << out << " twice";
    }
  }
}

// Length counts after escaping. AAAA----RFIRRUROX has 17 characters, but each hyphen becomes _2D,
// which makes 25, one too many; so it is cut to its first ten, AAAA_2D_2D, then an apostrophe and
// 13 digits, 24 in all.
TEST(BeancountCommodity, FollowsTheCommodityRuleAndKeepsDistinctSymbolsDistinct) {
  const struct {
    std::string ticker, commodity;
  } cases[] = {
      {"IBM", "IBM"},
      {"BRK A", "BRK-A"},
      {"DJ 30", "DJ-30"},
      {"SP 500", "SP-500"},
      {"T", "X'T"},
      {"F", "X'F"},
      {"BRK-A", "BRK_2DA"},
      {"BRK_A", "BRK_5FA"},
      {"BRK.A", "BRK.A"},
      {"ABC.", "ABC_2E"},
      {"ABC ", "ABC_20"},
      {"3M", "X'_33M"},
      {"ab-", "AB_2D"},  // in capitals, whichever service quoted it
      {"\xE9T\xE9", "X'_E9T_E9"},
      {"", "X'0"},
      {"NINETEENCHARSXXXXXX", "NINETEENCHARSXXXXXX"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJ'"},  // and 13 digits of base 32, below
      // Two symbols whose old 32-bit hashes were equal (0x17E1611C), with the same start.
      {"AAAA----RFIRRUROX", "AAAA_2D_2D'"},
      {"AAAA----VRCWEQJHG", "AAAA_2D_2D'"},
  };
  // Two to 24 characters, a capital first and a capital or digit last. Hence the X' before T and
  // before 3M, and the escaped final dot in ABC_2E, though a dot inside BRK.A may stay.
  const std::regex rule("[A-Z][A-Z0-9'._-]{0,22}[A-Z0-9]");
  std::set<std::string> commodities;
  for (const auto& c : cases) {
    std::string out;
    engine::AppendBeancountCommodity(out, c.ticker);
    // Only the start is compared, as the table leaves out the digits of a shortened name; the rule
    // and the set of names already seen cover the rest.
    EXPECT_EQ(out.substr(0, c.commodity.size()), c.commodity) << c.ticker;
    EXPECT_TRUE(std::regex_match(out, rule)) << c.ticker << " gives " << out;
    EXPECT_TRUE(commodities.insert(out).second) << out << " twice";
  }
  std::string longer;
  engine::AppendBeancountCommodity(longer, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(longer.size(), 24u);
  std::string other;
  // 25 letters, the shortest plain symbol that has to be cut. It shares its first ten with the
  // longer one, so only the digits can tell them apart.
  engine::AppendBeancountCommodity(other, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_NE(other, longer) << "two long symbols that share their start";
}

TEST(OutputOptions, TakeCurrenciesOfThreeLettersAndNamespacesOfText) {
  const struct {
    const char* text;
    const char* code;
  } currencies[] = {
      {"USD", "USD"},    {"eur", "EUR"},   {"Chf", "CHF"}, {"US", nullptr},
      {"USDX", nullptr}, {"U$D", nullptr}, {"", nullptr},  {"\xC3\xA9UR", nullptr},
  };
  for (const auto& c : currencies) {
    std::string code;
    // The code is looked at only after a success; nothing is expected of it after a refusal.
    EXPECT_EQ(engine::ReadCurrencyCode(c.text, code), c.code != nullptr) << c.text;
    if (c.code) {
      EXPECT_EQ(code, c.code);
    }
  }
  for (const char* good : {"NYSE", "NASDAQ", "FUND", "Bourse de Paris", "B\xC3\xB6rse"})
    EXPECT_TRUE(engine::IsNamespaceName(good)) << good;
  // Refused: an empty name, 41 characters, a tab, a line end, and a lone F6 byte, which is not
  // valid UTF-8, while the same letter encoded as UTF-8 passes above.
  for (const std::string& bad : {std::string(), std::string(41, 'N'), std::string("NY\tSE"),
                                 std::string("B\xF6rse"), std::string("NY\nSE")})
    EXPECT_FALSE(engine::IsNamespaceName(bad)) << bad;
}

}  // namespace
