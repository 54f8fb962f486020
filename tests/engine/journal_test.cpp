// Prices added into a Ledger journal or a Beancount file: the price lines a file holds, and
// a conversion into it that adds only the others and keeps every other byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "converter/engine/conversion_frame.h"
#include "converter/engine/dowjones_reader.h"
#include "converter/engine/journal.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr engine::CalendarDate kDate{1, 15, 1996};

TEST(Journal, TheSetOfNamesTellsEveryNameFromEveryOther) {
  // Names of every length around the set's sixteen bytes that tell a short name, most of
  // them alike but for one byte at any place, and enough of them for the table to grow: the
  // set answers as a set of strings does.
  std::set<std::string> wanted;
  engine::NameSet names;
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string name(1 + random() % 24, 'A');
    name[random() % name.size()] = char('A' + random() % 3);
    if (random() % 2) {
      wanted.insert(name);
      names.Insert(name);
    }
  }
  EXPECT_EQ(names.size(), wanted.size());
  for (size_t length = 1; length <= 24; ++length)
    for (size_t at = 0; at < length; ++at)
      for (const char c : {'A', 'B', 'C', 'D'}) {
        std::string name(length, 'A');
        name[at] = c;
        EXPECT_EQ(names.Contains(name), wanted.count(name) == 1) << name;
      }
}

TEST(Journal, TellsThePriceLinesOfTheDayAndTheirCommodity) {
  using engine::OutputForm;
  const struct {
    OutputForm form;
    const char* line;
    const char* commodity;  // "" for none
  } cases[] = {
      {OutputForm::Ledger, "P 1996-01-15 IBM 150.625 USD", "IBM"},
      {OutputForm::Ledger, "P 1996/01/15 IBM 150.625 USD", "IBM"},
      {OutputForm::Ledger, "P 1996/1/15 IBM $150", "IBM"},
      {OutputForm::Ledger, "P 1996-01-15 10:00 IBM 150 USD", "IBM"},
      {OutputForm::Ledger, "P\t1996-01-15 10:00:00\t\"BRK A\"\t32100 USD", "BRK A"},
      {OutputForm::Ledger, "P 1996-01-15 \"A_3BB\" 1 USD\r", "A_3BB"},
      {OutputForm::Ledger, "P 1996-01-15 EUR1.10 USD", "EUR"},  // a bare name ends at its amount
      {OutputForm::Ledger, "P 1996-01-16 IBM 150 USD", ""},     // another day
      {OutputForm::Ledger, "P 1995-01-15 IBM 150 USD", ""},
      {OutputForm::Ledger, "  P 1996-01-15 IBM 150 USD", ""},  // not a directive
      {OutputForm::Ledger, "; P 1996-01-15 IBM 150 USD", ""},
      {OutputForm::Ledger, "P1996-01-15 IBM 150 USD", ""},
      {OutputForm::Ledger, "1996-01-15 price IBM 150 USD", ""},
      {OutputForm::Ledger, "P 1996-01-15 \"unclosed 150 USD", ""},
      {OutputForm::Beancount, "1996-01-15 price IBM 150.625 USD", "IBM"},
      {OutputForm::Beancount, "1996/01/15 price BRK-A 32100 USD", "BRK-A"},
      {OutputForm::Beancount, "1996-01-15  price  X'_33M 1 USD  ; a comment", "X'_33M"},
      {OutputForm::Beancount, "1996-01-15 pricey IBM 150 USD", ""},
      {OutputForm::Beancount, "1996-01-15 open Assets:Cash", ""},
      {OutputForm::Beancount, "1996-01-16 price IBM 150 USD", ""},
      {OutputForm::Beancount, "P 1996-01-15 IBM 150 USD", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::PricedOnDate(c.line, c.form, kDate), c.commodity) << c.line;
}

class IntoJournal : public ::testing::Test {
 protected:
  engine::ConversionResult Into(const std::string& journal,
                                engine::OutputForm form = engine::OutputForm::Ledger) {
    engine::ConversionOutput to;
    to.style.form = form;
    to.into = (dir / journal).string();
    return engine::RunConversion("T:\\prices.txt", kDate, engine::DowJonesReader{}, to);
  }
  ScratchDir dir;
};

TEST_F(IntoJournal, AddsOnlyThePricesTheFileLacksAndKeepsEveryOtherByte) {
  dir.Write("prices.txt", "Issue\nIBM 100.5\nGE 53.5\nKO 40\n");
  const std::string journal =
      "; my journal\r\ninclude other.ledger\r\n\r\n1996-01-01 Holdings\r\n    Assets    10 IBM\r\n    "
      "Equity\r\n"
      "P 1996/01/15 10:00:00 IBM 99 USD\r\nP 1996-01-14 GE 50 USD";  // no line end at the last
  dir.Write("book.ledger", journal);
  const engine::ConversionResult first = Into("book.ledger");
  ASSERT_TRUE(first) << first;
  EXPECT_EQ(first.added, 2u);
  EXPECT_EQ(first.alreadyHeld, 1u);
  EXPECT_EQ(ReadFileBytes(dir / "book.ledger"),
            journal + "\nP 1996-01-15 GE 53.500 USD\nP 1996-01-15 KO 40.000 USD\n")
      << "IBM's price of the day is the journal's own, and stays";
  // Again: the file holds every price now, and nothing changes.
  const std::string after = ReadFileBytes(dir / "book.ledger");
  const engine::ConversionResult second = Into("book.ledger");
  ASSERT_TRUE(second) << second;
  EXPECT_EQ(second.added, 0u);
  EXPECT_EQ(second.alreadyHeld, 3u);
  EXPECT_EQ(ReadFileBytes(dir / "book.ledger"), after);
}

TEST_F(IntoJournal, MakesAMissingFileAndReplacesALinksTargetKeepingTheLink) {
  dir.Write("prices.txt", "Issue\nIBM 100.5\n");
  ASSERT_TRUE(Into("new.beancount", engine::OutputForm::Beancount));
  EXPECT_EQ(ReadFileBytes(dir / "new.beancount"), "1996-01-15 price IBM 100.500 USD\n");
  // A journal in a synced folder, reached through a link.
  dir.Write("synced/book.ledger", "; mine\n");
  chmod((dir / "synced/book.ledger").c_str(), 0640);
  std::filesystem::create_symlink(dir / "synced/book.ledger", dir / "book.ledger");
  ASSERT_TRUE(Into("book.ledger"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "book.ledger"));
  EXPECT_EQ(ReadFileBytes(dir / "synced/book.ledger"), "; mine\nP 1996-01-15 IBM 100.500 USD\n");
  EXPECT_EQ(std::filesystem::status(dir / "synced/book.ledger").permissions(), std::filesystem::perms(0640));
}

TEST_F(IntoJournal, AFailedConversionOrAJournalThatIsNoFileChangesNothing) {
  dir.Write("book.ledger", "; mine\n");
  EXPECT_EQ(Into("book.ledger").failure, "no such file") << "no price file";
  dir.Write("prices.txt", "Issue\nnothing here\n");
  EXPECT_EQ(Into("book.ledger").failure, "no prices found");
  dir.Write("prices.txt", "Issue\nIBM 100.5\n");
  std::filesystem::create_directory(dir / "folder.ledger");
  EXPECT_FALSE(Into("folder.ledger"));
  EXPECT_FALSE(Into("missing/book.ledger")) << "a folder that is not there";
  EXPECT_EQ(ReadFileBytes(dir / "book.ledger"), "; mine\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no file left behind";
}

// A disk that fills while the journal is copied in: a failure, and the journal as it was.
TEST_F(IntoJournal, AJournalThatCannotBeCopiedWholeIsAFailureAndStays) {
  dir.Write("prices.txt", "Issue\nIBM 100.5\n");
  const std::string journal = "; mine\n" + std::string(100000, ';') + "\n";
  dir.Write("book.ledger", journal);
  {
    FileSizeLimit disk(50000);
    const engine::ConversionResult result = Into("book.ledger");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.failure.rfind("it could not be written", 0), 0u) << result;
  }
  EXPECT_EQ(ReadFileBytes(dir / "book.ledger"), journal);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no file left behind";
}

}  // namespace
