// The America Online line step on any bytes.
#include "converter/engine/aol_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ForEachSourceLine(data, size, [](engine::SourceLine line) {
    engine::PriceRecord record;
    if (engine::TakeAolRecord(line, record)) fuzz::CheckRecord(record, line, 15);
  });
  return 0;
}
