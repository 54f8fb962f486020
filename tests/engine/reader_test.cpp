// The line steps of the three readers: a common line, decided from its first bytes at once,
// is taken exactly as the general reading takes the same line pushed past those bytes by
// blanks, whatever ends the line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "converter/engine/aol_reader.h"
#include "converter/engine/compuserve_reader.h"
#include "converter/engine/dowjones_reader.h"
#include "converter/engine/testing.h"

namespace {

// A record as the ticker and the price as the CSV writes it, or none.
using Record = std::optional<std::pair<std::string, std::string>>;

Record Described(const engine::PriceRecord& record) {
  char price[engine::kMaxPriceText];
  return std::pair(std::string(record.ticker), std::string(price, engine::FormatPrice(record.price, price)));
}

// The room a source buffer keeps after a line, filled with blanks and digits that must not
// count.
std::string Room() {
  std::string room;
  while (room.size() < engine::kSourceSlack) room += " 7";
  return room;
}

// The record the Dow Jones reader takes from `text` as a line after the header.
Record Take(const std::string& text) {
  engine::DowJonesReader reader;
  std::string header = "Issue\n" + Room();
  engine::PriceRecord record;
  EXPECT_FALSE(reader.Take({header.data(), 6}, record));
  std::string line = text + Room();
  if (engine::BestVectors() == engine::Vectors::Avx2) {  // the first look with 32-byte vectors too
    engine::PriceRecord narrow, wide;
    const engine::FirstLook look = reader.Look({line.data(), text.size()}, narrow);
    EXPECT_EQ(reader.Look<engine::Vectors::Avx2>({line.data(), text.size()}, wide), look) << text;
    if (look == engine::FirstLook::Record) {
      EXPECT_EQ(Described(wide), Described(narrow)) << text;
    }
  }
  if (!reader.Take({line.data(), text.size()}, record)) return std::nullopt;
  return Described(record);
}

TEST(DowJonesReader, TakesACommonLineAsTheGeneralScannersDo) {
  const std::pair<const char*, Record> cases[] = {
      {"IBM 100.5", Record({"IBM", "100.500"})},
      {"  IBM\t-0", Record({"IBM", "-0.000"})},
      {"A 16383.999", Record({"A", "16383.999"})},
      {"A 16384", Record({"A", "16384.000"})},
      {"A 00012.5", Record({"A", "12.500"})},
      {"A 1.5e3", Record({"A", "1500.000"})},
      {"A 1.5e", Record({"A", "1.500"})},
      {"A 1.2.3", Record({"A", "1.200"})},
      {"A .5", Record({"A", "0.500"})},
      {"A 5.", Record({"A", "5.000"})},
      {"A +7 unch", Record({"A", "7.000"})},
      {"A 0.0625", Record({"A", "0.062"})},
      {"A 12.5x", Record({"A", "12.500"})},
      {"A 123456", Record({"A", "123456.000"})},
      {"NEWS unch", std::nullopt},
      {"A -", std::nullopt},
      {"A .", std::nullopt},
      {"A", std::nullopt},
      {"", std::nullopt},
      {"ABCDEFGHIJKLMNOPQRS 1", Record({"ABCDEFGHIJKLMNOPQRS", "1.000"})},
      {"ABCDEFGHIJKLMNOPQRST 1", std::nullopt},  // a word of 20 characters
  };
  for (const auto& [text, expected] : cases) {
    for (const char* end : {"\n", "\r", ""}) {
      const std::string line = std::string(text) + end;
      EXPECT_EQ(Take(line), expected) << line;
      EXPECT_EQ(Take(std::string(40, ' ') + line), expected) << line;
    }
  }
  // Numbers ending on every byte about the 32 bytes a first look takes in.
  for (size_t at = 20; at <= 40; ++at) {
    for (const char* number : {"12.5", "99999", "1.25", "-3.125"}) {
      std::string line = "TICKER";
      line.append(at - line.size() - std::string(number).size(), ' ');
      line += number;
      const Record general = Take(std::string(40, ' ') + line + "\r");
      ASSERT_TRUE(general) << line;
      EXPECT_EQ(Take(line + "\r"), general) << line;
      EXPECT_EQ(Take(line + " 7.5 more words past the first look\r"), general) << line;
    }
  }
}

// The record a reader's line step takes from `text` as a line, as Take does for Dow Jones.
template <bool (*Step)(engine::SourceLine, engine::PriceRecord&)>
Record TakeWith(const std::string& text) {
  std::string line = text + Room();
  engine::PriceRecord record;
  if (!Step({line.data(), text.size()}, record)) return std::nullopt;
  return Described(record);
}
const auto TakeCompuServe = TakeWith<engine::TakeCompuServeRecord>;
const auto TakeAol = TakeWith<engine::TakeAolRecord>;

// The frame keeps one record for every line: a price of the general reading written after a
// common line's must not be written with the digits the common line's price kept.
TEST(DowJonesReader, APriceOfTheGeneralReadingIsNotWrittenWithAnEarlierLinesDigits) {
  engine::DowJonesReader reader;
  engine::PriceRecord record;
  std::string header = "Issue\n" + Room();
  EXPECT_FALSE(reader.Take({header.data(), 6}, record));
  const auto price = [&](const std::string& text) {
    std::string line = text + Room();
    EXPECT_TRUE(reader.Take({line.data(), text.size()}, record)) << text;
    char written[engine::kMaxPriceText];
    return std::string(written, engine::FormatPrice(record.price, written));
  };
  EXPECT_EQ(price("A 1.5\n"), "1.500");
  EXPECT_EQ(price(std::string(40, ' ') + "B 2.25\n"), "2.250");
  EXPECT_EQ(price("C 0012.5\n"), "12.500");  // a leading zero: not the line's digits
  EXPECT_EQ(price("D .5\n"), "0.500");
}

// The Dow Jones reader with no first look, so that the frame writes every record as the
// general reading takes it, by WritePriceRecord.
struct DowJonesWithoutFirstLook : engine::DowJonesReader {
  void Look() = delete;
};

template <class Reader>
std::string Csv(const std::string& source, engine::Vectors vectors = engine::BestVectors()) {
  std::string buffer = source + Room();
  engine::SourceText text(buffer.data(), source.size());
  engine::RecordWriter records({}, engine::CalendarDate{1, 15, 1996});
  Reader reader;
  EXPECT_TRUE(engine::ConvertSourceInTurn(text, reader, engine::ConversionPlan{1, 0, 0}, records, vectors));
  std::string csv;
  for (const engine::RecordPiece& piece : records.TakePieces()) csv.append(piece.text.get(), piece.length);
  return csv;
}

// The first look's records go into the records' buffer by a way of their own (a run of CSV
// records): they must come out as the general way writes them, in order among the general
// lines' records, across the buffers' ends.
TEST(DowJonesReader, FirstLookRecordsAreWrittenAsEveryOtherRecordIs) {
  const std::string lines[] = {"IBM 100.5",   "  T\t-0.25 +1",
                               "NEWS unch",   std::string(40, ' ') + "GE 7",
                               "A 00012.5",   "LONGTICKERABCDEFGHI 1.125",
                               "B 1.5e3",     "C 16383.999",
                               "D 123456.75", "",
                               "E .5 x"};
  std::string source = "Dow Jones text\r\nIssue Last\r\n";
  unsigned n = 0;
  while (source.size() < (size_t(40) << 10)) {
    source += lines[n % std::size(lines)] + (n % 3 ? "\r\n" : "\n");
    if (n % 7 == 0) source += std::string(n % 30, 'W') + " " + std::to_string(n) + ".5\r\n";
    ++n;
  }
  const std::string csv = Csv<engine::DowJonesReader>(source);
  EXPECT_EQ(csv, Csv<DowJonesWithoutFirstLook>(source));
  EXPECT_EQ(csv, Csv<engine::DowJonesReader>(source, engine::Vectors::Sse2));  // the widest is the default
  EXPECT_GT(csv.size(), size_t(32) << 10);  // past the first buffers of records in memory
  EXPECT_EQ(csv.substr(0, 41), "\"IBM\",100.500,\"1/15/96\",\"   \"\r\n\"T\",-0.250");
}

TEST(CompuServeReader, TakesACommonLineAsTheGeneralScannersDo) {
  const std::pair<const char*, Record> cases[] = {
      {"IBM 1000 1.5 2.5 100.5", Record({"IBM", "100.500"})},
      {"ibm\t1000   1.5 2.5\t-0", Record({"IBM", "-0.000"})},
      {"A +1 -2 +3 -4.5", Record({"A", "-4.500"})},
      {"A -1 -2 -3 +4.5", Record({"A", "4.500"})},  // a plus sign is no minus
      {"A 1 2 3 .5", Record({"A", "0.500"})},
      {"A 1 2 3 5.", Record({"A", "5.000"})},
      {"A 1 2 3 00099999.125", Record({"A", "99999.125"})},
      {"A 1 2 3 123456.5", Record({"A", "123456.500"})},
      {"A 1 2 3 1e3", Record({"A", "1000.000"})},
      {"A 1 2 3 0.0625", Record({"A", "0.062"})},
      {"A 1 1.2.3 2 3", Record({"A", "2.000"})},  // the second point begins the next number
      {"A 12x 1 2 3", std::nullopt},
      {"A 1.5 1 2 3", Record({"A", "2.000"})},  // the whole number ends at its point
      {"A 1 2 3 -", std::nullopt},
      {"A 1 2 3", std::nullopt},
      {"ABCDEFGHIJKLMNOPQRS 1 2 3 4", Record({"ABCDEFGHIJKLMNOPQRS", "4.000"})},
      {"ABCDEFGHIJKLMNOPQRST 1 2 3 4", std::nullopt},  // a ticker of 20 characters
      {"gm b 1 2 3 4", Record({"GM B", "4.000"})},
      {"DJ 30 0 1 2 3", Record({"DJ 30", "3.000"})},
      {"A 1 2 3 4 5 sp 500", Record({"SP 500", "5.000"})},  // an index name anywhere in the line
      {"X error 1 2 3 4", std::nullopt},
      {"INTERNATIONAL 1 2 3 4", Record({"INTERNATIONAL", "4.000"})},  // pairs, but no marker
  };
  for (const auto& [text, expected] : cases) {
    for (const char* end : {"      WITH MORE WORDS\n", "\r", ""}) {
      const std::string line = std::string(text) + end;
      EXPECT_EQ(TakeCompuServe(line), expected) << line;
      EXPECT_EQ(TakeCompuServe(std::string(64, ' ') + line), expected) << line;
    }
  }
}

TEST(AolReader, TakesACommonLineAsTheGeneralReadingDoes) {
  // Lines in tab layout: the ticker, the second column, the rest; the second column padded
  // with blanks (ordinary characters there) takes the price past a first look's bytes.
  const struct {
    const char* ticker;
    const char* rest;
    Record expected;
  } tabbed[] = {
      {"KO", "49.706\t+1/4", Record({"KO", "49.706"})},
      {"KO", "-12.5\t", Record({"KO", "-12.500"})},
      {"KO", "+7", Record({"KO", "7.000"})},
      {"KO", "1,234.5\t", Record({"KO", "1234.500"})},
      {"KO", "1/4\t", Record({"KO", "0.250"})},
      {"KO", "12 1/2\t", Record({"KO", "12.500"})},
      {"KO", " 12.5", Record({"KO", "12.500"})},
      {"KO", "12.5e1", Record({"KO", "125.000"})},
      {"KO", "12.5x", Record({"KO", "12.500"})},
      {"KO", "1.2.3", Record({"KO", "1.200"})},
      {"KO", "123456", Record({"KO", "123456.000"})},
      {"KO", "16383.999", Record({"KO", "16383.999"})},
      {"KO", "16384", Record({"KO", "16384.000"})},
      {"KO", "N/A\t", std::nullopt},
      {"KO", "\t", std::nullopt},
      {"KO", "", std::nullopt},
      {"ABCDEFGHIJKLMNO", "1", Record({"ABCDEFGHIJKLMNO", "1.000"})},
      {"ABCDEFGHIJKLMNOP", "1", std::nullopt},  // a ticker of 16 characters
  };
  for (const auto& c : tabbed) {
    for (const char* end : {"\r", "\n", "", "\tCOMPANY NAME\r"}) {
      const std::string line = std::string(c.ticker) + "\tINTL BUS MACH\t" + c.rest + end;
      const std::string pushed =
          std::string(c.ticker) + "\tINTL BUS MACH" + std::string(64, ' ') + "\t" + c.rest + end;
      EXPECT_EQ(TakeAol(line), c.expected) << line;
      EXPECT_EQ(TakeAol(pushed), c.expected) << pushed;
    }
  }
  const std::pair<const char*, Record> others[] = {
      {"JNJ  CORP  26.14  +1/4", Record({"JNJ", "26.140"})},
      {"JNJ  CORP  100 1/2  +1/4", Record({"JNJ", "100.500"})},
      {"JNJ  CORP  ", std::nullopt},
      {"KO\tX", std::nullopt},
      {" KO\tX\t1", std::nullopt},
      {"KO X\t1\t2", std::nullopt},
  };
  for (const auto& [text, expected] : others)
    for (const char* end : {"\r", "\n", ""})
      EXPECT_EQ(TakeAol(std::string(text) + end), expected) << text << end;
}

}  // namespace
