// A price file converted in blocks on several threads against the same file read line by
// line on one: any bytes, any block size, the CSVs must be equal byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>

#include "converter/engine/aol_reader.h"
#include "converter/engine/compuserve_reader.h"
#include "converter/engine/dowjones_reader.h"
#include "fuzz/fuzz_lines.h"

namespace {

// A folder of its own, drive F:, removed when the fuzzer ends.
char folder[] = "/tmp/pricemill-fuzz-XXXXXX";

std::string Folder() {
  static const bool made = [] {
    if (!mkdtemp(folder)) std::abort();
    setenv("WIN16_DRIVE_F", folder, 1);
    std::atexit([] {
      std::remove((std::string(folder) + "/prices.txt").c_str());
      std::remove((std::string(folder) + "/prices.csv").c_str());
      rmdir(folder);
    });
    return true;
  }();
  return made ? folder : "";
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <class Reader>
void Compare(size_t blockSize) {
  const auto one = engine::RunConversion("F:\\prices.txt", CalendarDate{1, 15, 96}, Reader{},
                                         engine::ConversionPlan{1, 0, 0});
  const std::string expected = Bytes(Folder() + "/prices.csv");
  const auto many = engine::RunConversion("F:\\prices.txt", CalendarDate{1, 15, 96}, Reader{},
                                          engine::ConversionPlan{3, blockSize, 0});
  fuzz::Require(one == many && Bytes(Folder() + "/prices.csv") == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the reader and the block size; the rest is the price file.
  const unsigned choice = data[0];
  std::ofstream(Folder() + "/prices.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  const size_t blockSize = 1 + (choice >> 2) * 4;
  switch (choice & 3) {
    case 0: Compare<engine::AolReader>(blockSize); break;
    case 1: Compare<engine::CompuServeReader>(blockSize); break;
    default: Compare<engine::DowJonesReader>(blockSize); break;
  }
  return 0;
}
