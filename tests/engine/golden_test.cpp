// Each reader on real price files: fixtures/<reader>/<case>.txt converts to <case>.csv, byte
// for byte, with the price date 1/15/96. A fixture without a .csv beside it holds no price,
// and is refused as such, with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/engine/conversion_type.h"
#include "converter/engine/convert.h"
#include "tests/support/scratch_dir.h"

namespace {

void ExpectGoldenFiles(const char* reader, engine::ConversionOperation convert) {
  const std::filesystem::path fixtures = std::filesystem::path(FIXTURE_DIR) / reader;
  int cases = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".txt") continue;
    ScratchDir dir;
    const std::string name = entry.path().filename().string();
    std::filesystem::copy_file(entry.path(), dir / name);
    const engine::ConversionResult output = convert("T:\\" + name, engine::CalendarDate{1, 15, 1996}, {});
    std::filesystem::path expected = entry.path();
    expected.replace_extension(".csv");
    if (!std::filesystem::exists(expected)) {
      EXPECT_EQ(output.failure, "no prices found") << name;
      EXPECT_FALSE(std::filesystem::exists(dir.path() / expected.filename())) << name;
      ++cases;
      continue;
    }
    ASSERT_TRUE(output) << name;
    EXPECT_EQ(*output, "T:\\" + entry.path().stem().string() + ".csv");
    EXPECT_EQ(ReadFileBytes(dir.path() / expected.filename()), ReadFileBytes(expected)) << name;
    ++cases;
  }
  EXPECT_GT(cases, 0) << "no fixtures in " << fixtures;
}

// The samples in data/, price files as each service wrote them, against the CSV that a
// reading by hand gives (fixtures/samples): fractions, thousands commas (BRKA 32,100), both
// layouts, index lines, lines without a price.
TEST(Golden, TheSamplesConvertAsEachServiceMeantThem) {
  const struct {
    const char* name;
    engine::ConversionOperation convert;
  } samples[] = {{"aol_prices", engine::ConvertAolFile},
                 {"cserve_prices", engine::ConvertCompuServeFile},
                 {"djones_prices", engine::ConvertDowJonesFile}};
  for (const auto& sample : samples) {
    ScratchDir dir;
    const std::string name = std::string(sample.name) + ".txt";
    std::filesystem::copy_file(std::filesystem::path(SAMPLE_DIR) / name, dir / name);
    ASSERT_TRUE(sample.convert("T:\\" + name, engine::CalendarDate{1, 15, 1996}, {})) << name;
    EXPECT_EQ(
        ReadFileBytes(dir / (std::string(sample.name) + ".csv")),
        ReadFileBytes(std::filesystem::path(FIXTURE_DIR) / "samples" / (std::string(sample.name) + ".csv")))
        << name;
  }
}

TEST(Golden, AmericaOnline) { ExpectGoldenFiles("aol", engine::ConvertAolFile); }
TEST(Golden, CompuServe) { ExpectGoldenFiles("compuserve", engine::ConvertCompuServeFile); }
TEST(Golden, DowJones) { ExpectGoldenFiles("dowjones", engine::ConvertDowJonesFile); }

}  // namespace
