// The Dow Jones line step on any bytes, header state included: what it takes is the same
// whatever lies in the room after the line, which its first look at a line reads.
#include <string>

#include "converter/engine/dowjones_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  engine::DowJonesReader reader, other;
  fuzz::ForEachSourceLine(data, size, [&](engine::SourceLine line) {
    engine::PriceRecord record, otherRecord;
    std::string blanks(line.text, line.length);
    blanks.append(engine::kSourceSlack, ' ');
    const engine::SourceLine copy{blanks.data(), line.length};
    const bool took = reader.Take(line, record);
    fuzz::Require(other.Take(copy, otherRecord) == took);
    if (!took) return;
    fuzz::CheckRecord(record, line, 19);
    fuzz::Require(record.ticker.data() - line.text == otherRecord.ticker.data() - copy.text &&
                  record.ticker.size() == otherRecord.ticker.size());
    char text[engine::kMaxPriceText], otherText[engine::kMaxPriceText];
    fuzz::Require(std::string_view(text, engine::FormatPrice(record.price, text)) ==
                  std::string_view(otherText, engine::FormatPrice(otherRecord.price, otherText)));
  });
  return 0;
}
