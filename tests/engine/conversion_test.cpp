// The conversion frame: output names, the failures, and what is left on disk after each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>

#include "converter/engine/conversion_type.h"
#include "converter/engine/convert.h"
#include "converter/engine/csv_path.h"
#include "platform/kernel/file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/special_files.h"

namespace {

constexpr engine::CalendarDate kDate{3, 5, 1996};
const std::string kDowJonesFile = "Issue\nIBM 100.5\n";
const std::string kDowJonesCsv = "\"IBM\",100.500,\"3/5/96\",\"   \"\r\n";

size_t EntriesIn(const ScratchDir& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

TEST(MakeCsvPath, ReplacesAnExtensionInTheLastFourCharacters) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"prices.txt", "prices.csv"},
      {"c:\\data\\prices", "c:\\data\\prices.csv"},
      {"prices.text", "prices.text.csv"},
      {"c:\\dl.new\\prices", "c:\\dl.new\\prices.csv"},
      {"a.b.c", "a.b.csv"},
      {"name.", "name.csv"},
      {"c:\\x.", "c:\\x.csv"},
      {"abcd.", "abcd.csv"},
      {"ab.cde", "ab.csv"},  // the fourth-to-last character
      {"ab.cdef", "ab.cdef.csv"},
      {"12345", "12345.csv"},
      {"c:\\a\\.txt", "c:\\a\\.csv"},
      // The extension is the file's own: a dot in a folder's name is none.
      {"q.d/p", "q.d/p.csv"},
      {"c:\\a.b\\cd", "c:\\a.b\\cd.csv"},
      {"xy.d\\p.t", "xy.d\\p.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::MakeCsvPath(c.source), c.output) << c.source;
}

TEST(MakeCsvPath, AcceptsFiveTo1023Characters) {
  EXPECT_FALSE(engine::MakeCsvPath(""));
  EXPECT_FALSE(engine::MakeCsvPath("a.tx"));
  EXPECT_FALSE(engine::MakeCsvPath(std::string(1024, 'a')));
  EXPECT_TRUE(engine::MakeCsvPath("a.txt"));
  const std::string longest = std::string(1019, 'a') + ".txt";
  EXPECT_EQ(engine::MakeCsvPath(longest), std::string(1019, 'a') + ".csv");
}

TEST(Conversion, FailsWithoutTouchingAnythingForBadPathsAndMissingFiles) {
  // Each failure names its reason: a path too long is never reported as a missing file.
  ScratchDir dir;
  dir.Write("folder.txt/inside", "");
  const std::string deep = "T:\\" + std::string(200, 'd') + "\\" + std::string(200, 'e') + "\\prices.txt";
  const struct {
    std::string source;
    const char* reason;
  } cases[] = {
      {"T:\\a", "too short"},
      {"T:\\" + std::string(1021, 'a'), "too long"},
      {"T:\\missing.txt", "no such file"},
      {"Q:\\no\\such\\drive.txt", "no such drive"},
      {"T:\\folder.txt", "not a plain file"},  // a directory is no price file
  };
  for (const auto& c : cases) {
    const engine::ConversionResult result = engine::ConvertDowJonesFile(c.source, kDate);
    EXPECT_FALSE(result) << c.source;
    EXPECT_NE(result.failure.find(c.reason), std::string::npos) << result;
  }
  EXPECT_EQ(EntriesIn(dir), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "folder.csv"));
  // A name that fits beside its source but not with the GnuCash form's longer extension.
  const std::string longName(247, 'n');
  dir.Write(longName + ".txt", kDowJonesFile);
  engine::ConversionOutput gnucash;
  gnucash.style.form = engine::OutputForm::GnuCash;
  const engine::ConversionResult tooLong =
      engine::ConvertDowJonesFile("T:\\" + longName + ".txt", kDate, gnucash);
  EXPECT_EQ(tooLong.failure, "the name is too long (more than 255 bytes)");
  EXPECT_TRUE(engine::ConvertDowJonesFile("T:\\" + longName + ".txt", kDate)) << "the CSV's name fits";
  // An ordinary path of a few hundred characters is no problem at all.
  dir.Write(std::string(200, 'd') + "/" + std::string(200, 'e') + "/prices.txt", kDowJonesFile);
  EXPECT_TRUE(engine::ConvertDowJonesFile(deep, kDate));
}

TEST(Conversion, FailsWhenTheOutputCannotBeCreated) {
  ScratchDir dir;
  dir.Write("prices.txt", kDowJonesFile);
  std::filesystem::create_directory(dir / "prices.csv");
  EXPECT_FALSE(engine::ConvertDowJonesFile("T:\\prices.txt", kDate));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "prices.csv"));
  EXPECT_EQ(ReadFileBytes(dir / "prices.txt"), kDowJonesFile);
}

TEST(Conversion, FindsNamesInAnyLetterCaseAndCreatesTheOutputLowerCase) {
  ScratchDir dir;
  dir.Write("DJones/Prices.TXT", kDowJonesFile);
  // The path given back names the file as it was written.
  EXPECT_EQ(engine::ConvertDowJonesFile("t:\\DJONES\\PRICES.TXT", kDate), "t:\\DJONES\\prices.csv");
  EXPECT_EQ(ReadFileBytes(dir / "DJones/prices.csv"), kDowJonesCsv);
  dir.Write("DJones/PRICES.CSV", "");  // the existing name, in its own case
  std::filesystem::remove(dir / "DJones/prices.csv");
  EXPECT_EQ(engine::ConvertDowJonesFile("t:\\djones\\prices.txt", kDate), "t:\\djones\\PRICES.CSV");
}

TEST(Conversion, NoPricesIsAFailureAndTheEarlierOutputStays) {
  ScratchDir dir;
  dir.Write("prices.csv", "old content");
  for (const char* source : {"no header here\nIBM 100\n", "Issue\n", ""}) {
    dir.Write("prices.txt", source);
    const engine::ConversionResult result = engine::ConvertDowJonesFile("T:\\prices.txt", kDate);
    EXPECT_FALSE(result) << source;
    EXPECT_EQ(result.failure, "no prices found");
    EXPECT_EQ(result.file, "T:\\prices.txt");
    EXPECT_EQ(ReadFileBytes(dir / "prices.csv"), "old content");
  }
  EXPECT_EQ(EntriesIn(dir), 2u);
}

TEST(Conversion, AmericaOnlineNeedsItsThreeHeaderLines) {
  ScratchDir dir;
  dir.Write("two.txt", "header\nIBM\tX\t5\n");
  EXPECT_FALSE(engine::ConvertAolFile("T:\\two.txt", kDate));
  EXPECT_FALSE(std::filesystem::exists(dir / "two.csv"));  // a failure leaves no output
  dir.Write("two.csv", kDowJonesCsv);                      // nor does it touch an earlier one
  EXPECT_FALSE(engine::ConvertAolFile("T:\\two.txt", kDate));
  EXPECT_EQ(ReadFileBytes(dir / "two.csv"), kDowJonesCsv);
  dir.Write("none.txt", "");
  EXPECT_FALSE(engine::ConvertAolFile("T:\\none.txt", kDate));
  dir.Write("three.txt", "a\nb\nc");  // its headers, and no price
  EXPECT_EQ(engine::ConvertAolFile("T:\\three.txt", kDate).failure, "no prices found");
  dir.Write("four.txt", "a\nb\nc\nIBM\tX\t5\n");
  EXPECT_EQ(engine::ConvertAolFile("T:\\four.txt", kDate), "T:\\four.csv");
}

TEST(Conversion, RefusesAnOutputThatIsTheSourceItself) {
  ScratchDir dir;
  const std::string csv = "Issue\nIBM 1\n";
  dir.Write("same.csv", csv);
  dir.Write("upper.CSV", csv);
  dir.Write("linked.txt", csv);
  std::filesystem::create_hard_link(dir / "linked.txt", dir / "linked.csv");
  std::filesystem::create_symlink(dir / "linked.txt", dir / "symbol.csv");
  std::filesystem::create_symlink(dir / "linked.txt", dir / "symbol.txt");
  for (const char* source :
       {"T:\\same.csv", "T:\\SAME.CSV", "T:\\upper.CSV", "T:\\linked.txt", "T:\\symbol.txt"}) {
    EXPECT_FALSE(engine::ConvertDowJonesFile(source, kDate)) << source;
  }
  EXPECT_EQ(ReadFileBytes(dir / "same.csv"), csv);
  EXPECT_EQ(ReadFileBytes(dir / "upper.CSV"), csv);
  EXPECT_EQ(ReadFileBytes(dir / "linked.txt"), csv);
}

TEST(Conversion, AWriteErrorIsAFailureAndTheEarlierCsvStays) {
  // The disk fills up half way through: the CSV of an earlier run is what stays, and
  // nothing else is left in the folder.
  ScratchDir dir;
  std::string source = "Issue\n";
  while (source.size() < 100000) source += "IBM 100.5\n";
  dir.Write("full.txt", source);
  dir.Write("full.csv", kDowJonesCsv);
  {
    FileSizeLimit disk(50000);
    EXPECT_FALSE(engine::ConvertDowJonesFile("T:\\full.txt", kDate));
  }
  EXPECT_EQ(ReadFileBytes(dir / "full.txt"), source);
  EXPECT_EQ(ReadFileBytes(dir / "full.csv"), kDowJonesCsv);
  EXPECT_EQ(EntriesIn(dir), 2u);
}

TEST(Conversion, ACsvNameThatIsALinkIsReplacedNotWrittenThrough) {
  // Whatever the name links to, symbolically or hard, stays as it was: a file elsewhere, or
  // a device that would swallow the records.
  ScratchDir dir;
  dir.Write("prices.txt", kDowJonesFile);
  const std::string victim = "not a price file";
  dir.Write("victim.dat", victim);
  for (const char* target : {"victim.dat", "/dev/full", "hard"}) {
    std::filesystem::remove(dir / "prices.csv");
    if (std::string(target) == "hard")
      std::filesystem::create_hard_link(dir / "victim.dat", dir / "prices.csv");
    else
      std::filesystem::create_symlink(target, dir / "prices.csv");
    EXPECT_EQ(engine::ConvertDowJonesFile("T:\\prices.txt", kDate), "T:\\prices.csv") << target;
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "prices.csv")) << target;
    EXPECT_EQ(ReadFileBytes(dir / "prices.csv"), kDowJonesCsv) << target;
    EXPECT_EQ(ReadFileBytes(dir / "victim.dat"), victim) << target;
  }
}

TEST(Conversion, SourcesThatAreNotPlainFilesAreRefusedWithoutWaiting) {
  // A FIFO with nobody writing would block a read for ever; a device never ends; a socket
  // and a folder are no files. Each is refused as a missing file is, and nothing is written.
  ScratchDir dir;
  const SpecialFiles special(dir.path());
  ASSERT_TRUE(special.made());
  for (const char* source : SpecialFiles::kNames) {
    EXPECT_FALSE(engine::ConvertDowJonesFile(source, kDate)) << source;
    EXPECT_FALSE(engine::ConvertAolFile(source, kDate)) << source;
  }
  EXPECT_EQ(EntriesIn(dir), 4u);
}

TEST(Conversion, AReadErrorIsAFailureNotTheEndOfTheFile) {
  // Reading the process's own memory at offset 0 fails with an I/O error.
  ScratchDir dir;
  std::filesystem::create_symlink("/proc/self/mem", dir / "memory.txt");
  EXPECT_FALSE(engine::ConvertDowJonesFile("T:\\memory.txt", kDate));
  EXPECT_FALSE(engine::ConvertCompuServeFile("T:\\memory.txt", kDate));
  EXPECT_FALSE(engine::ConvertAolFile("T:\\memory.txt", kDate));
}

TEST(Conversion, ACsvHeldByAnotherProgramIsNotReplaced) {
  // Another program reads the CSV and keeps others from writing it: the conversion fails,
  // and the CSV keeps its bytes.
  ScratchDir dir;
  dir.Write("prices.txt", kDowJonesFile);
  dir.Write("prices.csv", "being read");
  const HFILE reader = _lopen("T:\\prices.csv", OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(reader, HFILE_ERROR);
  const engine::ConversionResult result = engine::ConvertDowJonesFile("T:\\prices.txt", kDate);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.failure, "held open by another program");
  _lclose(reader);
  EXPECT_EQ(ReadFileBytes(dir / "prices.csv"), "being read");
  EXPECT_EQ(EntriesIn(dir), 2u);
}

TEST(Conversion, ALiveWritersTemporaryFileSurvivesTheCleanUp) {
  // A temporary name of the pattern that a live writer holds locked is that writer's: the
  // clean-up of killed writers' files leaves it; once its writer is gone, it goes.
  ScratchDir dir;
  dir.Write("prices.txt", kDowJonesFile);
  const std::filesystem::path live = dir.Write("prices.csv.pricemill-Ab12Cd", "being written");
  const int fd = open(live.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_TRUE(engine::ConvertDowJonesFile("T:\\prices.txt", kDate));
  EXPECT_EQ(ReadFileBytes(live), "being written");
  close(fd);
  EXPECT_TRUE(engine::ConvertDowJonesFile("T:\\prices.txt", kDate));
  EXPECT_FALSE(std::filesystem::exists(live));
}

TEST(Conversion, TheSourceIsSharedWhileItIsRead) {
  // While a conversion reads, others may read the source too but not create over it.
  ScratchDir dir;
  dir.Write("prices.txt", kDowJonesFile);
  const HFILE reader = _lopen("T:\\prices.txt", OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(reader, HFILE_ERROR);
  EXPECT_EQ(engine::ConvertDowJonesFile("T:\\prices.txt", kDate), "T:\\prices.csv");
  _lclose(reader);
}

TEST(Conversion, AnyBytesConvertOrAreSkipped) {
  // NULs, bytes above 127, a line of a megabyte, and no final newline: every reader goes on
  // to the good lines after them.
  static const char kNulsAndHighBytes[] = "\0\0x\t\xff\xfe 1 2 3 4 and more text\n";
  const std::string garbage = std::string(kNulsAndHighBytes, sizeof kNulsAndHighBytes - 1) +
                              std::string(1 << 20, '7') + "\n" + std::string(5000, '\t') + "\n";
  const struct {
    engine::ConversionOperation convert;
    std::string good, expected;
  } readers[] = {
      {engine::ConvertAolFile, "GE\tX\t6", "\"GE\",6.000,\"3/5/96\",\"   \"\r\n"},
      {engine::ConvertCompuServeFile, "GE 1 2 3 6", "\"GE\",6.000,\"3/5/96\",\"   \"\r\n"},
      {engine::ConvertDowJonesFile, "GE 6", "\"GE\",6.000,\"3/5/96\",\"   \"\r\n"},
  };
  ScratchDir dir;
  for (const auto& r : readers) {
    dir.Write("bytes.txt", "a\nb\nIssue\n" + garbage + r.good);
    const engine::ConversionResult output = r.convert("T:\\bytes.txt", kDate, {});
    ASSERT_TRUE(output);
    const std::string csv = ReadFileBytes(dir / "bytes.csv");
    ASSERT_GE(csv.size(), r.expected.size());
    EXPECT_EQ(csv.substr(csv.size() - r.expected.size()), r.expected);
  }
}

// A file of one service given to another's reader would yield its volumes or changes as
// prices: it is refused, said what it looks like, and nothing is written. So are files that
// are no price file at all.
TEST(Conversion, AFileOfAnotherKindIsRefusedForWhatItLooksLike) {
  const std::string samples = SAMPLE_DIR;
  const std::string aol = ReadFileBytes(samples + "/aol_prices.txt");
  std::string utf16 = "\xFF\xFE", utf16Bare;
  for (const char c : aol) utf16 += std::string(1, c) + '\0', utf16Bare += std::string(1, c) + '\0';
  const struct {
    const char* name;
    std::string text;
    const char* looksLike[3];  // for the America Online, CompuServe and Dow Jones readers; nullptr converts
  } files[] = {
      {"aol", aol, {nullptr, "an America Online price file", "an America Online price file"}},
      {"cserve",
       ReadFileBytes(samples + "/cserve_prices.txt"),
       {"a CompuServe price file", nullptr, "a CompuServe price file"}},
      {"djones",
       ReadFileBytes(samples + "/djones_prices.txt"),
       {"a Dow Jones price file", "a Dow Jones price file", nullptr}},
      {"utf16", utf16, {"UTF-16 text", "UTF-16 text", "UTF-16 text"}},
      {"utf16 without its mark", utf16Bare, {"UTF-16 text", "UTF-16 text", "UTF-16 text"}},
      {"markdown",
       "# Pricemill for Linux\n\nsome words 1 2 3 4\n./run.sh aol 1 15 1996 data/aol_prices.txt\n",
       {"a document", "a document", "a document"}},
      {"web page",
       "<!DOCTYPE html>\n<html><body>\nIssue Last\nIBM 57.75\n</body></html>\n",
       {"a document", "a document", "a document"}},
  };
  const engine::ConversionOperation readers[] = {engine::ConvertAolFile, engine::ConvertCompuServeFile,
                                                 engine::ConvertDowJonesFile};
  ScratchDir dir;
  dir.Write("prices.csv", "earlier");
  for (const auto& f : files) {
    dir.Write("prices.txt", f.text);
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(std::string(f.name) + " to reader " + std::to_string(r + 1));
      const engine::ConversionResult result = readers[r]("T:\\prices.txt", kDate, {});
      if (!f.looksLike[r]) {
        EXPECT_TRUE(result) << result;
        dir.Write("prices.csv", "earlier");
        continue;
      }
      EXPECT_FALSE(result);
      EXPECT_EQ(result.failure.rfind(std::string("it looks like ") + f.looksLike[r], 0), 0u) << result;
      EXPECT_EQ(ReadFileBytes(dir / "prices.csv"), "earlier");
    }
  }
  EXPECT_EQ(EntriesIn(dir), 2u);
}

TEST(Conversion, AnAmericaOnlineFileStatesItsOwnDate) {
  ScratchDir dir;
  const struct {
    const char* header;
    std::optional<engine::CalendarDate> stated;
  } cases[] = {
      {"America Online Quotes & Portfolios\nPortfolio: RETIREMENT    01/15/96 16:02 ET\n",
       engine::CalendarDate{1, 15, 1996}},
      {"Portfolio: GROWTH 2/29/00 9:30 ET\n", engine::CalendarDate{2, 29, 2000}},
      {"Portfolio: NONE\n", std::nullopt},
      {"Portfolio: NONE\r\n", std::nullopt},  // a DOS line without a date: the reader ends
      {"Portfolio: SAVINGS\r\n01/15/96\r\n", std::nullopt},
      {"Portfolio: GROWTH\r 1/15/96\r\n", engine::CalendarDate{1, 15, 1996}},
      {"Portfolio: BAD 13/45/96\n", std::nullopt},
      {"h1\nh2\nh3\nPortfolio: TOO LATE 01/15/96\n", std::nullopt},  // not a header line
  };
  for (const auto& c : cases) {
    dir.Write("dated.txt", std::string(c.header) + "IBM\tX\t5\n");
    EXPECT_EQ(engine::ReadAolStatedDate("T:\\dated.txt"), c.stated) << c.header;
  }
  EXPECT_EQ(engine::ReadAolStatedDate("T:\\missing.txt"), std::nullopt);
}

TEST(ConversionTypes, SelectTheirOperationsAndTexts) {
  ASSERT_EQ(engine::FindConversionType(0), nullptr);
  ASSERT_EQ(engine::FindConversionType(4), nullptr);
  for (engine::ConversionType type = 1; type <= 3; ++type) {
    const engine::ConversionTypeInfo* info = engine::FindConversionType(type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, type);
  }
  EXPECT_EQ(engine::FindConversionType(engine::kAmericaOnline)->convert, engine::ConvertAolFile);
  EXPECT_EQ(engine::FindConversionType(engine::kCompuServe)->convert, engine::ConvertCompuServeFile);
  EXPECT_EQ(engine::FindConversionType(engine::kDowJones)->convert, engine::ConvertDowJonesFile);
  EXPECT_STREQ(engine::FindConversionType(engine::kCompuServe)->defaultSourcePath, "c:\\cserve\\prices.txt");
  EXPECT_STREQ(engine::FindConversionType(engine::kCompuServe)->helpKeyword, "compuserve");
  EXPECT_STREQ(engine::FindConversionType(engine::kDowJones)->settingsKey, "dowjones");
}

}  // namespace
