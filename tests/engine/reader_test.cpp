// The Dow Jones and CompuServe line steps: a common line, decided from its first bytes at
// once, is taken exactly as the general scanners take the same line pushed past those bytes
// by blanks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "converter/engine/compuserve_reader.h"
#include "converter/engine/dowjones_reader.h"

namespace {

// The record the reader takes from `text` as a line, followed by the room a source buffer
// keeps, filled with blanks and digits that must not count: the ticker and the price as the
// CSV writes it.
std::string Room() {
  std::string room;
  while (room.size() < engine::kSourceSlack) room += " 7";
  return room;
}

std::optional<std::pair<std::string, std::string>> Take(const std::string& text) {
  engine::DowJonesReader reader;
  std::string header = "Issue\n";
  header += Room();
  engine::PriceRecord record;
  EXPECT_FALSE(reader.Take({header.data(), 6}, record));
  std::string line = text;
  line += Room();
  if (!reader.Take({line.data(), text.size()}, record)) return std::nullopt;
  char price[engine::kMaxPriceText];
  return std::pair(std::string(record.ticker), std::string(price, engine::FormatPrice(record.price, price)));
}

TEST(DowJonesReader, TakesACommonLineAsTheGeneralScannersDo) {
  using Record = std::optional<std::pair<std::string, std::string>>;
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

// The record the CompuServe reader takes from `text` as a line, as Take does for Dow Jones.
std::optional<std::pair<std::string, std::string>> TakeCompuServe(const std::string& text) {
  std::string line = text + Room();
  engine::PriceRecord record;
  if (!engine::TakeCompuServeRecord({line.data(), text.size()}, record)) return std::nullopt;
  char price[engine::kMaxPriceText];
  return std::pair(std::string(record.ticker), std::string(price, engine::FormatPrice(record.price, price)));
}

TEST(CompuServeReader, TakesACommonLineAsTheGeneralScannersDo) {
  using Record = std::optional<std::pair<std::string, std::string>>;
  const std::pair<const char*, Record> cases[] = {
      {"IBM 1000 1.5 2.5 100.5", Record({"IBM", "100.500"})},
      {"ibm\t1000   1.5 2.5\t-0", Record({"IBM", "-0.000"})},
      {"A +1 -2 +3 -4.5", Record({"A", "-4.500"})},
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

}  // namespace
