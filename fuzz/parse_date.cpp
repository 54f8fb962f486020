// ParseDate on any text: a success is a valid date after 1900, and stepping it stays valid.
#include <string_view>

#include "converter/engine/calendar.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::CalendarDate date{0, 0, 0};
  const bool valid = engine::ParseDate(text, date);
  if (valid) fuzz::Require(engine::IsValidDate(date.month, date.day, date.year) && date.year > 1900);
  // Whatever the parse left behind, the day steps must stay inside the month table.
  engine::CalendarDate next = date, previous = date;
  engine::NextDay(next.month, next.day, next.year, next.month, next.day, next.year);
  engine::PreviousDay(previous.month, previous.day, previous.year, previous.month, previous.day,
                      previous.year);
  if (valid && date.year < 9999 && date.year > 1901) {
    fuzz::Require(engine::IsValidDate(next.month, next.day, next.year));
    fuzz::Require(engine::IsValidDate(previous.month, previous.day, previous.year));
  }
  std::int16_t year = date.year;
  engine::FoldYear(year);
  return 0;
}
