// The date an America Online file's head states, on any bytes: the reader ends, and a date
// it finds is a valid one after 1900.
#include <string_view>

#include "converter/engine/aol_reader.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  const std::optional<engine::CalendarDate> stated = engine::StatedDateInHead(head);
  if (stated)
    fuzz::Require(engine::IsValidDate(stated->month, stated->day, stated->year) && stated->year > 1900);
  return 0;
}
