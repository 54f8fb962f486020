// The CompuServe line step on any bytes.
#include "converter/engine/compuserve_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ForEachSourceLine(data, size, [](engine::SourceLine line) {
    engine::PriceRecord record;
    // An accepted record needs a nonempty ticker of at most 19 characters; true also admits one
    // lying outside the line.
    if (engine::TakeCompuServeRecord(line, record)) fuzz::CheckRecord(record, line, 19, true);
  });
  return 0;
}
