// The Dow Jones line step on any bytes, header state included: whatever lies in the room
// after the line, and with blanks before it, which take its fields past a first look.
#include <string>

#include "converter/engine/dowjones_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  engine::DowJonesReader reader, other, pushed;
  fuzz::ForEachSourceLine(data, size, [&](engine::SourceLine line) {
    const std::string text(line.text, line.length);
    engine::PriceRecord record;
    const auto take = [&](engine::SourceLine l, engine::PriceRecord& r) { return reader.Take(l, r); };
    const auto takeCopy = [&](engine::SourceLine l, engine::PriceRecord& r) { return other.Take(l, r); };
    const bool took = fuzz::TakeWithEitherRoom(line, record, take, takeCopy);
    if (took) fuzz::CheckRecord(record, line, 19);
    const auto takePushed = [&](engine::SourceLine l, engine::PriceRecord& r) { return pushed.Take(l, r); };
    fuzz::RequireTheSameRecord(std::string(40, ' ') + text, took, record, takePushed);
  });
  return 0;
}
