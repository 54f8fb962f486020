// Converting a price file in blocks on several threads: the CSV must be the one that reading
// the file line by line on one thread writes, byte for byte, wherever the blocks are cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "converter/engine/aol_reader.h"
#include "converter/engine/compuserve_reader.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/convert.h"
#include "converter/engine/dowjones_reader.h"
#include "platform/kernel/testing.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr engine::CalendarDate kDate{1, 15, 1996};

// Every fixture of a reader, one after another, with the lines that are hardest to cut
// around: lines of 123 to 126 characters before their CR LF, a line of several pieces,
// lone carriage returns, empty lines and no final newline.
std::string Material(const char* reader) {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FIXTURE_DIR) / reader)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string bytes = ReadFileBytes(entry.path());
    if (bytes.find('\x1a') == std::string::npos) text += bytes;  // Ctrl-Z would end it all
  }
  for (size_t length = 122; length <= 127; ++length)
    text += "IBM 1 2 3 " + std::string(length - 14, ' ') + "4.25\r\n";
  text += "GE\tX\t" + std::string(400, '1') + "\r\n\r\n\rKO 1 2 3 5\r\r\n\n";
  text += "DIS 1 2 3 " + std::string(3000, '7') + "\r\n";  // longer than some blocks
  return text + "MMM\tX\t7 1/2";
}

template <class Reader>
std::string Convert(const ScratchDir& dir, const engine::ConversionPlan& plan) {
  EXPECT_EQ(engine::RunConversion("T:\\prices.txt", kDate, Reader{}, {}, plan), "T:\\prices.csv");
  return ReadFileBytes(dir / "prices.csv");
}

template <class Reader>
void ExpectTheSameCsvInBlocks(const std::string& source) {
  ScratchDir dir;
  dir.Write("prices.txt", source);
  const std::string oneThread = Convert<Reader>(dir, engine::ConversionPlan{1, 0, 0});
  ASSERT_FALSE(oneThread.empty());
  for (unsigned workers : {2u, 5u}) {
    for (size_t blockSize : {1, 7, 123, 124, 125, 126, 127, 1000, 1 << 16}) {
      EXPECT_EQ(Convert<Reader>(dir, engine::ConversionPlan{workers, blockSize, 0}), oneThread)
          << workers << " workers, blocks of " << blockSize;
    }
  }
}

TEST(Parallel, BlocksGiveTheCsvOfOneThread) {
  ExpectTheSameCsvInBlocks<engine::AolReader>(Material("aol"));
  ExpectTheSameCsvInBlocks<engine::CompuServeReader>(Material("compuserve"));
  // The Dow Jones table begins only after its header: lines before it are read one by one.
  ExpectTheSameCsvInBlocks<engine::DowJonesReader>("KO 1\r\n" + Material("dowjones") + "\r\nIssue\r\n" +
                                                   Material("dowjones"));
  // A Ctrl-Z ends the text, wherever the block around it is cut.
  ExpectTheSameCsvInBlocks<engine::CompuServeReader>(Material("compuserve") + "\x1a" + "GE 1 2 3 6\r\n");
}

// The lines and pieces that reading `text` delivers, each as it is handed out.
std::vector<std::string> LinesOf(std::string text) {
  const size_t length = text.size();
  text.resize(length + engine::kSourceSlack);
  engine::SourceText source(text.data(), length);
  std::vector<std::string> lines;
  engine::SourceLine line;
  while (engine::ReadSourceLine(source, line)) lines.emplace_back(line.text, line.length);
  return lines;
}

TEST(Parallel, BlocksDeliverTheLinesOfTheWholeText) {
  std::string text;
  for (size_t length = 120; length <= 380; ++length)
    text += std::string(length, 'a') + (length % 2 ? "\r\n" : "\n");
  text += std::string(1000, 'b');
  const std::vector<std::string> whole = LinesOf(text);
  for (size_t blockSize : {1, 124, 125, 126, 127, 250, 251, 4096}) {
    std::string copy = text + std::string(engine::kSourceSlack, '\0');
    engine::SourceText source(copy.data(), text.size());
    engine::LineBlocks blocks(source, blockSize);
    engine::LineBlock block;
    std::vector<std::string> inBlocks;
    while (blocks.Next(block)) {
      for (std::string& line : LinesOf(std::string(block.text.get(), block.length)))
        inBlocks.push_back(std::move(line));
    }
    EXPECT_EQ(inBlocks, whole) << "blocks of " << blockSize;
  }
}

TEST(Parallel, ALineWithoutEndTakesBlocksOfTheirOwnSize) {
  // A megabyte without a newline comes in blocks of whole 124-character pieces, none of
  // them much larger than asked for, and all of it arrives.
  std::string text(1 << 20, 'x');
  text.resize(text.size() + engine::kSourceSlack);
  engine::SourceText source(text.data(), size_t(1) << 20);
  engine::LineBlocks blocks(source, 4096);
  engine::LineBlock block;
  size_t total = 0, count = 0;
  while (blocks.Next(block)) {
    EXPECT_LE(block.capacity, 4096u + engine::kSourceLineLookahead + engine::kSourceLineLimit);
    total += block.length;
    if (total < (size_t(1) << 20)) {
      EXPECT_EQ(block.length % engine::kSourceLineLimit, 0u) << count;
    }
    ++count;
  }
  EXPECT_EQ(total, size_t(1) << 20);
  EXPECT_GT(count, 200u);
}

TEST(Parallel, ALargeFileIsConvertedInBlocksByDefault) {
  // A few megabytes take the threads with the plan every conversion uses.
  std::string source = "Issue\r\n";
  while (source.size() < (size_t(3) << 20)) source += Material("dowjones");
  ScratchDir dir;
  dir.Write("prices.txt", source);
  EXPECT_EQ(Convert<engine::DowJonesReader>(dir, engine::ConversionPlan{}),
            Convert<engine::DowJonesReader>(dir, engine::ConversionPlan{1, 0, 0}));
}

TEST(Parallel, BuffersUsedAgainLeaveTheCsvAsItWas) {
  // Twice as many blocks as the pipeline holds at once, each with records of more than a
  // megabyte: every slot's block buffer and its records' buffers serve several blocks.
  std::string source = "Issue\r\n";
  while (source.size() < (size_t(12) << 20)) source += Material("dowjones");
  ScratchDir dir;
  dir.Write("prices.txt", source);
  EXPECT_EQ(Convert<engine::DowJonesReader>(dir, engine::ConversionPlan{2, size_t(2) << 20, 0}),
            Convert<engine::DowJonesReader>(dir, engine::ConversionPlan{1, 0, 0}));
}

// A reader that notes every thread it ran on, in both ways a line may be taken: by its first
// look, or by Take.
struct ThreadNotingReader : engine::DowJonesReader {
  static inline std::mutex mutex;
  static inline std::set<std::thread::id> threads;
  static void Note() {
    std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  }
  template <engine::Vectors V = engine::Vectors::Sse2>
  engine::FirstLook Look(engine::SourceLine line, engine::PriceRecord& record) const {
    Note();
    return engine::DowJonesReader::Look<V>(line, record);
  }
  bool Take(engine::SourceLine line, engine::PriceRecord& record) {
    Note();
    return engine::DowJonesReader::Take(line, record);
  }
};

TEST(Parallel, ThreadsOnlyForFilesLargeEnoughToGainFromThem) {
  // The file's size decides, not what its first read brought: a file just below the plan's
  // threshold is read on the caller's thread alone, one just above it by the workers.
  const engine::ConversionPlan plan{4, 4096, 64 << 10};
  for (const size_t size : {size_t(60) << 10, size_t(80) << 10}) {
    std::string source = "Issue\r\n";
    while (source.size() < size) source += "IBM 100.25\r\n";
    ScratchDir dir;
    dir.Write("prices.txt", source);
    ThreadNotingReader::threads.clear();
    EXPECT_EQ(engine::RunConversion("T:\\prices.txt", kDate, ThreadNotingReader{}, {}, plan),
              "T:\\prices.csv");
    EXPECT_EQ(ThreadNotingReader::threads.size() > 1, size > (size_t(64) << 10)) << size;
    EXPECT_EQ(ThreadNotingReader::threads.count(std::this_thread::get_id()), 1u)
        << "the header is the caller's";
  }
}

TEST(Parallel, AWriteErrorIsAFailureAndTheEarlierCsvStays) {
  ScratchDir dir;
  std::string source;
  while (source.size() < 200000) source += Material("compuserve");
  dir.Write("full.txt", source);
  dir.Write("full.csv", "earlier");
  {
    FileSizeLimit disk(20000);
    EXPECT_FALSE(engine::RunConversion("T:\\full.txt", kDate, engine::CompuServeReader{}, {},
                                       engine::ConversionPlan{3, 100, 0}));
  }
  EXPECT_EQ(ReadFileBytes(dir / "full.csv"), "earlier");
}

TEST(Parallel, AReadErrorInAnyBlockIsAFailureAndTheEarlierCsvStays) {
  // The error is met by a worker reading its block, or by the cutter looking for a block's
  // end, wherever the bad byte lies: never taken for the end of the file.
  std::string source = "Issue\r\n";
  while (source.size() < (size_t(3) << 20)) source += Material("dowjones");
  ScratchDir dir;
  dir.Write("prices.txt", source);
  for (const std::uint64_t bad : {std::uint64_t(1) << 20, (std::uint64_t(3) << 19) + 7, source.size() - 1}) {
    dir.Write("prices.csv", "earlier");
    win16::FailReadsOfByte(bad);
    EXPECT_FALSE(engine::RunConversion("T:\\prices.txt", kDate, engine::DowJonesReader{}, {},
                                       engine::ConversionPlan{3, 65536, 0}))
        << bad;
    win16::FailReadsOfByte(UINT64_MAX);
    EXPECT_EQ(ReadFileBytes(dir / "prices.csv"), "earlier") << bad;
  }
}

TEST(Parallel, ACtrlZInALaterBlockEndsTheTextThere) {
  // With the plan every conversion uses, the Ctrl-Z lies in the second block: what follows
  // it is no part of the text, whatever block reads it.
  const size_t block = engine::ConversionPlan{}.blockSize;
  const struct {
    const char* format;
    std::string header, line;
    engine::ConversionOperation convert;
  } formats[] = {
      {"America Online", "h1\r\nh2\r\nh3\r\n", "IBM\tX\t5\r\n", engine::ConvertAolFile},
      {"CompuServe", "", "IBM 1 2 3 5\r\n", engine::ConvertCompuServeFile},
      {"Dow Jones", "Issue\r\n", "IBM 5\r\n", engine::ConvertDowJonesFile},
  };
  const std::string record = "\"IBM\",5.000,\"1/15/96\",\"   \"\r\n";
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    std::string text = f.header;
    size_t records = 0;
    while (text.size() < block + block / 2) text += f.line, ++records;
    text += '\x1a';
    while (text.size() < 3 * block) text += "GE\tX 1 2 3 6\r\nGE 6\r\n";
    ScratchDir dir;
    dir.Write("prices.txt", text);
    ASSERT_TRUE(f.convert("T:\\prices.txt", kDate, {}));
    const std::string csv = ReadFileBytes(dir / "prices.csv");
    EXPECT_EQ(csv.size(), records * record.size());
    EXPECT_EQ(csv.find("GE"), std::string::npos) << "nothing after the Ctrl-Z";
  }
}

TEST(Parallel, AReadErrorPastTheFirstBlockFailsAConversionToStandardOutput) {
  std::string source = "Issue\r\n";
  while (source.size() < (size_t(3) << 20)) source += Material("dowjones");
  ScratchDir dir;
  dir.Write("prices.txt", source);
  engine::ConversionOutput to;
  to.path = "-";
  // What reaches standard output cannot be taken back; the status says the rest.
  const int kept = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  win16::FailReadsOfByte(std::uint64_t(5) << 19);
  const engine::ConversionResult result = engine::RunConversion(
      "T:\\prices.txt", kDate, engine::DowJonesReader{}, to, engine::ConversionPlan{3, 65536, 0});
  win16::FailReadsOfByte(UINT64_MAX);
  dup2(kept, STDOUT_FILENO);
  close(kept), close(null);
  EXPECT_FALSE(result);
}

}  // namespace
