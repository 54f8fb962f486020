// The Dow Jones line step on any bytes, header state included.
#include "converter/engine/dowjones_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  engine::DowJonesReader reader;
  fuzz::ForEachSourceLine(data, size, [&](engine::SourceLine line) {
    engine::PriceRecord record;
    if (reader.Take(line, record)) fuzz::CheckRecord(record, line, 19);
  });
  return 0;
}
