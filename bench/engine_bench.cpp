// Throughput of the three conversions against `wc -l` on the same file, in one run.
//
// For each format it writes about 200 MB of price file with a realistic mix (decimals,
// thousands commas, fractions, mixed numbers, index lines, lines to skip), reads it once so
// that it lies in the page cache, then times `wc -l` and the conversion, best of three, and
// prints both rates and their ratio. For scale it also times the same conversion with every
// line read on one thread, and the conversion frame alone on the same file: reading,
// cutting into lines and writing one fixed record per line, with no reader at all, which
// bounds what any reader can reach. Usage: engine_bench [megabytes]
// [folder]; BENCH_KEEP=1 keeps the generated files; BENCH_GENERATE_ONLY=1 only writes them
// (aol.txt, cis.txt, dow.txt, and the same with longer lines: aol_mixed.txt, aol_long.txt...),
// for bench/conversion.sh.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "converter/engine/aol_reader.h"
#include "converter/engine/compuserve_reader.h"
#include "converter/engine/conversion_frame.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/convert.h"
#include "converter/engine/dowjones_reader.h"

namespace {

// 32-bit draws, so that they print with %u.
struct Random {
  explicit Random(unsigned seed) : engine(seed) {}
  unsigned operator()() { return unsigned(engine()); }
  std::mt19937 engine;
};

const char* kTickers[] = {"IBM",  "MSFT", "GE",  "T",   "XON", "KO",  "MMM", "AAPL", "INTC", "DIS",
                          "MRK",  "PG",   "JNJ", "WMT", "HWP", "DEC", "CPQ", "ORCL", "SUNW", "NOVL",
                          "AMGN", "BA",   "CAT", "DD",  "EK",  "GM",  "F",   "CHV",  "MO",   "UTX"};

std::string Price(Random& r) {
  char text[40];
  switch (r() % 5) {
    case 0:
      std::snprintf(text, sizeof text, "%u", 1 + r() % 200);
      break;
    case 1:
      std::snprintf(text, sizeof text, "%u.%02u", r() % 500, r() % 100);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%u.%03u", r() % 100, r() % 1000);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%u", 1 + r() % 500);
      break;
    default:
      std::snprintf(text, sizeof text, "%u.%u", 1 + r() % 80, r() % 10);
      break;
  }
  return text;
}

std::string AolLine(Random& r) {
  const std::string t = kTickers[r() % 30];
  const unsigned pick = r() % 20;
  if (pick == 0) return t + "\tINTL BUS MACH\tN/A\t\r\n";
  if (pick < 3)
    return t + "\tHOLDINGS CORP\t" + std::to_string(1 + r() % 9) + "," + std::to_string(100 + r() % 900) +
           ".50\t+2\r\n";
  if (pick < 6)
    return t + "\tGEN ELEC\t" + std::to_string(1 + r() % 200) + " " + std::to_string(1 + r() % 7) +
           "/8\t-1/4\r\n";
  if (pick < 7) return t + "\tGEN ELEC\t" + std::to_string(1 + r() % 15) + "/16\t+1/16\r\n";
  if (pick < 10) return t + "  CORP  " + Price(r) + "  +1/4\r\n";
  return t + "\tINTL BUS MACH\t" + Price(r) + "\t+1/4\r\n";
}

std::string CompuServeLine(Random& r) {
  const unsigned pick = r() % 40;
  if (pick == 0) return "TICKER        VOLUME      HIGH       LOW      LAST\r\n";
  if (pick == 1) return "XYZQ   ERROR: SYMBOL NOT FOUND\r\n";
  if (pick == 2) return "\r\n";
  if (pick == 3) return "DJ 30      0   3920.50   3880.25   3900.35\r\n";
  if (pick == 4) return "SP 500     0    460.10    455.20    459.27\r\n";
  const std::string volume = std::to_string(100 + r() % 900000);
  std::string symbol = kTickers[r() % 30];
  if (pick < 8) symbol += r() % 2 ? " A" : " B";
  const std::string last = Price(r);
  return symbol + std::string(8 - symbol.size() % 8, ' ') + volume + "   " + Price(r) + "   " + Price(r) +
         "   " + last + "\r\n";
}

std::string DowJonesLine(Random& r) {
  const unsigned pick = r() % 25;
  if (pick == 0) return "\r\n";
  if (pick == 1) return "  NEWS  unch\r\n";
  const std::string t = kTickers[r() % 30];
  return t + std::string(8 - t.size(), ' ') + Price(r) + "     " + (r() % 2 ? "+" : "-") + Price(r) + "    " +
         std::to_string(r() % 99999) + "\r\n";
}

// How long the lines are: as the services wrote them (short, 30 to 50 characters), or with
// a company's name or a note after the last field (long, 80 to 100), or every other line so
// (mixed). The text added changes no record: the CSVs of the three are the same.
enum class Lines { Short, Mixed, Long };

std::string Lengthened(std::string line, Lines lines, size_t count) {
  if (lines == Lines::Short || (lines == Lines::Mixed && count % 2)) return line;
  static const char kNote[] = "    INTERNATIONAL BUSINESS MACHINES CORP COMMON STOCK NYSE";
  const size_t at = line.size() - 2;  // before the CR LF
  line.insert(at, kNote, std::min(sizeof kNote - 1, line.size() < 90 ? 90 - line.size() : 0));
  return line;
}

void Generate(const std::filesystem::path& file, const char* header, std::string (*line)(Random&),
              size_t bytes, Lines lines = Lines::Short) {
  Random r(42);
  std::string chunk;
  std::ofstream out(file, std::ios::binary);
  out << header;
  size_t written = 0, count = 0;
  while (written < bytes) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) chunk += Lengthened(line(r), lines, count++);
    out.write(chunk.data(), std::streamsize(chunk.size()));
    written += chunk.size();
  }
}

// Yields the same record for every line: what the frame costs without a reader.
struct FixedRecordReader {
  bool Prologue(engine::SourceText&) { return true; }
  bool LinesAreIndependent() const { return true; }
  bool Take(engine::SourceLine line, engine::PriceRecord& record) {
    record.ticker = std::string_view(line.text, line.length < 4 ? line.length : 4);
    record.price.exact = true;
    record.price.thousandths = 100250;
    return true;
  }
};

// The same conversion with every line read on the caller's thread.
template <class Reader>
engine::ConversionResult OnOneThread(std::string_view sourcePath, engine::CalendarDate date,
                                     const engine::ConversionOutput& to) {
  return engine::RunConversion(sourcePath, date, Reader{}, to, engine::ConversionPlan{1, 0, 0});
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double TimeWcLines(const std::filesystem::path& file) {
  std::fflush(stdout);  // or the child would print our buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execlp("wc", "wc", "-l", file.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? size_t(std::atol(argv[1])) : 200;
  const std::filesystem::path folder =
      argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "pricemill-bench";
  std::filesystem::create_directories(folder);
  setenv("WIN16_DRIVE_B", folder.c_str(), 1);

  struct Format {
    const char* name;
    const char* file;
    const char* header;
    std::string (*line)(Random&);
    engine::ConversionOperation convert;
    engine::ConversionOperation convertOnOneThread;
  } formats[] = {
      {"America Online", "aol.txt", "America Online Quotes\r\nSymbol\tName\tLast\tChange\r\n\r\n", AolLine,
       engine::ConvertAolFile, OnOneThread<engine::AolReader>},
      {"CompuServe", "cis.txt", "", CompuServeLine, engine::ConvertCompuServeFile,
       OnOneThread<engine::CompuServeReader>},
      {"Dow Jones", "dow.txt", "Dow Jones News/Retrieval\r\nIssue     Last    Change   Volume\r\n",
       DowJonesLine, engine::ConvertDowJonesFile, OnOneThread<engine::DowJonesReader>},
  };
  std::printf("%-15s %6s %11s %12s %7s %11s %11s\n", "format", "MB", "wc -l MB/s", "engine MB/s", "ratio",
              "1 thread", "frame MB/s");
  for (const Format& f : formats) {
    const std::filesystem::path source = folder / f.file;
    Generate(source, f.header, f.line, megabytes << 20);
    if (std::getenv("BENCH_GENERATE_ONLY")) {  // bench/conversion.sh times them itself
      const std::string stem(f.file, 3);
      Generate(folder / (stem + "_mixed.txt"), f.header, f.line, megabytes << 20, Lines::Mixed);
      Generate(folder / (stem + "_long.txt"), f.header, f.line, megabytes << 20, Lines::Long);
      continue;
    }
    const double mb = double(std::filesystem::file_size(source)) / (1 << 20);
    TimeWcLines(source);  // into the page cache
    const std::string dosPath = std::string("B:\\") + f.file;
    double wc = 1e9, engine = 1e9, oneThread = 1e9, frame = 1e9;
    for (int round = 0; round < 3; ++round) {
      wc = std::min(wc, TimeWcLines(source));
      auto start = std::chrono::steady_clock::now();
      const auto output = f.convert(dosPath, engine::CalendarDate{1, 15, 1996}, {});
      engine = std::min(engine, Seconds(start));
      start = std::chrono::steady_clock::now();
      const auto serial = f.convertOnOneThread(dosPath, engine::CalendarDate{1, 15, 1996}, {});
      oneThread = std::min(oneThread, Seconds(start));
      start = std::chrono::steady_clock::now();
      const auto fixed =
          engine::RunConversion(dosPath, engine::CalendarDate{1, 15, 1996}, FixedRecordReader{});
      frame = std::min(frame, Seconds(start));
      if (!output || !serial || !fixed) {
        std::fprintf(stderr, "%s: conversion failed\n", f.name);
        return 1;
      }
    }
    std::printf("%-15s %6.0f %11.0f %12.0f %7.2f %11.0f %11.0f\n", f.name, mb, mb / wc, mb / engine,
                wc / engine, mb / oneThread, mb / frame);
    if (!std::getenv("BENCH_KEEP")) {
      std::filesystem::remove(source);
      std::filesystem::remove(folder / (std::string(f.file, 3) + ".csv"));
    }
  }
  if (!std::getenv("BENCH_KEEP") && !std::getenv("BENCH_GENERATE_ONLY")) std::filesystem::remove(folder);
  return 0;
}
