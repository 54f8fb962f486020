// The CompuServe line step on any bytes, whatever lies in the room after the line.
#include "converter/engine/compuserve_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ForEachSourceLine(data, size, [](engine::SourceLine line) {
    engine::PriceRecord record;
    if (fuzz::TakeWithEitherRoom(line, record, engine::TakeCompuServeRecord, engine::TakeCompuServeRecord))
      fuzz::CheckRecord(record, line, 19, true);
  });
  return 0;
}
