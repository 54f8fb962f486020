// The America Online line step on any bytes, whatever lies in the room after the line.
#include "converter/engine/aol_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ForEachSourceLine(data, size, [](engine::SourceLine line) {
    engine::PriceRecord record;
    if (fuzz::TakeWithEitherRoom(line, record, engine::TakeAolRecord, engine::TakeAolRecord))
      fuzz::CheckRecord(record, line, 15);
  });
  return 0;
}
