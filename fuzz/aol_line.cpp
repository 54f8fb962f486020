// The America Online line step on any bytes: whatever lies in the room after the line, and,
// for a line in tab layout, with blanks added to its second column (ordinary characters
// there), which take its price past a first look.
#include <string>

#include "converter/engine/aol_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ForEachSourceLine(data, size, [](engine::SourceLine line) {
    const std::string text(line.text, line.length);  // before the step removes commas
    engine::PriceRecord record;
    const bool took = fuzz::TakeWithEitherRoom(line, record, engine::TakeAolRecord, engine::TakeAolRecord);
    if (took) fuzz::CheckRecord(record, line, 15);
    if (text.size() < 6) return;  // a line that short is passed over, and a longer one not always
    const size_t first = text.find_first_of(" \t\n");
    if (first == std::string::npos || text[first] != '\t') return;
    const size_t second = text.find('\t', first + 1);
    if (second == std::string::npos) return;
    fuzz::RequireTheSameRecord(text.substr(0, second) + std::string(64, ' ') + text.substr(second), took,
                               record, engine::TakeAolRecord);
  });
  return 0;
}
