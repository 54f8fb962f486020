// The CompuServe line step on any bytes: whatever lies in the room after the line, and with
// blanks before it, which take its fields past a first look.
#include <string>

#include "converter/engine/compuserve_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ForEachSourceLine(data, size, [](engine::SourceLine line) {
    const std::string text(line.text, line.length);  // before the step upper-cases it
    engine::PriceRecord record;
    const bool took =
        fuzz::TakeWithEitherRoom(line, record, engine::TakeCompuServeRecord, engine::TakeCompuServeRecord);
    if (took) fuzz::CheckRecord(record, line, 19, true);
    // A line that holds only blanks is passed over either way; one of a single newline too.
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return;
    fuzz::RequireTheSameRecord(std::string(64, ' ') + text, took, record, engine::TakeCompuServeRecord);
  });
  return 0;
}
