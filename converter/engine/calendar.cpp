// The converter's calendar: pure computations on CalendarDate, and the clock for today.
#include "converter/engine/calendar.h"

#include <ctime>

#include "platform/kernel/text.h"

namespace engine {

// Works on dates as separate 16-bit month, day and year numbers, with this constant table as the
// only shared data; GetToday alone looks at the clock. Typed text is read piece by piece through
// IntegerValue, then FullYear supplies the century, and validation comes last. The validity check
// and both day steps get month lengths from LengthOfMonth, so they agree on leap years.
const std::int16_t MonthLengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

namespace {

// A month outside the table has no days, so that no step ever reads past MonthLengths.
std::int16_t LengthOfMonth(std::int16_t month, std::int16_t year) {
  if (month < 1 || month > 12) return 0;
  return MonthLengths[IsLeapYear(year) ? 1 : 0][month - 1];
}

std::int16_t Cut16(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

CalendarDate GetToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts months from 0 and years from 1900, hence the two offsets.
  return {Cut16(local.tm_mon + 1), Cut16(local.tm_mday), Cut16(local.tm_year + 1900)};
}

bool IsLeapYear(std::int16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsValidDate(std::int16_t month, std::int16_t day, std::int16_t year) {
  if (year < 1 || month < 1 || month > 12) return false;
  return day >= 1 && day <= LengthOfMonth(month, year);
}

std::int16_t IntegerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && win16::IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned arithmetic wraps, which keeps exactly the low 16 bits of a long number.
  std::uint16_t value = 0;
  for (; i < text.size() && win16::IsAsciiDigit(text[i]); ++i)
    value = std::uint16_t(value * 10u + unsigned(text[i] - '0'));
  // Negating modulo 65536 keeps the low 16 bits right: "-5" becomes 65531, which reads as -5 when
  // signed.
  if (negative) value = std::uint16_t(0u - value);
  return static_cast<std::int16_t>(value);
}

bool ParseDate(std::string_view text, CalendarDate& date) {
  const size_t first = text.find('/');
  if (first == std::string_view::npos) return false;
  date.month = IntegerValue(text.substr(0, first));
  // The rest of the text may be passed whole, because IntegerValue stops at the second slash.
  date.day = IntegerValue(text.substr(first + 1));
  const size_t second = text.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  // At most four characters count as the year, blanks included: "96 16:02" is cut to "96 1" and
  // gives 96.
  date.year = IntegerValue(text.substr(second + 1, 4));
  // The century must come before the check, which refuses years below 1: "00" has to be 2000 by
  // then.
  date.year = FullYear(date.year, ShortYears::Window1950);
  return IsValidDate(date.month, date.day, date.year) && date.year > 1900;
}

void NextDay(std::int16_t month, std::int16_t day, std::int16_t year, std::int16_t& nextMonth,
             std::int16_t& nextDay, std::int16_t& nextYear) {
  if (day < LengthOfMonth(month, year)) {
    nextMonth = month, nextDay = Cut16(day + 1), nextYear = year;
  } else if (month < 12) {
    nextMonth = Cut16(month + 1), nextDay = 1, nextYear = year;
  } else {
    nextMonth = 1, nextDay = 1, nextYear = Cut16(year + 1);
  }
}

void PreviousDay(std::int16_t month, std::int16_t day, std::int16_t year, std::int16_t& prevMonth,
                 std::int16_t& prevDay, std::int16_t& prevYear) {
  if (day > 1) {
    prevMonth = month, prevDay = Cut16(day - 1), prevYear = year;
  } else if (month > 1) {
    // From 3/1/1996 this is month 2, whose length in that year gives 2/29.
    const std::int16_t before = Cut16(month - 1);
    prevMonth = before, prevDay = LengthOfMonth(before, year), prevYear = year;
  } else {
    prevMonth = 12, prevDay = 31, prevYear = Cut16(year - 1);
  }
}

std::int16_t FullYear(std::int16_t year, ShortYears rule) {
  if (year >= 100) return year;
  // Under Window1950, 49 gives 2049 and 50 gives 1950; under In1900s, 5 gives 1905.
  return Cut16(year + (rule == ShortYears::Window1950 && year < 50 ? 2000 : 1900));
}

void FoldYear(std::int16_t& year) {
  if (year > 1900) year = Cut16(year - (year >= 2000 ? 2000 : 1900));
}

}  // namespace engine
