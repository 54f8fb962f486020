// The Dow Jones line step on any bytes, header state included, whatever lies in the room
// after the line.
#include "converter/engine/dowjones_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  engine::DowJonesReader reader, other;
  fuzz::ForEachSourceLine(data, size, [&](engine::SourceLine line) {
    engine::PriceRecord record;
    const auto take = [&](engine::SourceLine l, engine::PriceRecord& r) { return reader.Take(l, r); };
    const auto takeCopy = [&](engine::SourceLine l, engine::PriceRecord& r) { return other.Take(l, r); };
    if (fuzz::TakeWithEitherRoom(line, record, take, takeCopy)) fuzz::CheckRecord(record, line, 19);
  });
  return 0;
}
