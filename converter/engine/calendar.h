// The converter's small calendar: today's date, typed dates, day steps and short years.
//
// A CalendarDate holds the full year (1996) while a date is typed, validated, stepped and
// converted with; FoldYear turns it into the short year (96) that the CSV price records
// carry, as the record is written. Two date checks live side by side on purpose: ParseDate
// reads the dialog's text with a two-digit-year window and wants a year after 1900,
// IsValidDate checks the command line's numbers with no window at all; each front end
// widens a short year by its own rule (FullYear).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

struct CalendarDate {
  std::int16_t month;
  std::int16_t day;
  std::int16_t year;
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// Days of each month, by leap flag (1 in a leap year) and then month - 1.
extern const std::int16_t MonthLengths[2][12];

// Today's date in the local calendar, with a four-digit year.
CalendarDate GetToday();

// Gregorian rule, applied to the number as given: 96, 4 and 0 are leap years, 100 is not.
bool IsLeapYear(std::int16_t year);

// True when year >= 1, the month lies in 1..12 and the day in 1..its length.
bool IsValidDate(std::int16_t month, std::int16_t day, std::int16_t year);

// Reads "month/day/year". Two-digit years 50..99 mean 19xx and 00..49 20xx; the date must be
// valid and its year above 1900. The outputs are written as far as the text was read, also
// when the parse fails: month and day once the first slash is found, the year once the
// second one is.
bool ParseDate(std::string_view text, CalendarDate& date);

// The following and the preceding day. The outputs may be the very variables of the input.
// A month outside 1..12 counts as a month without days: stepping forward leaves it for the
// first of the next month (1/1 of the next year after month 12 or above), and stepping back
// from its first day goes to the last day of the month before (day 0 when that month is
// outside the table too).
void NextDay(std::int16_t month, std::int16_t day, std::int16_t year, std::int16_t& nextMonth,
             std::int16_t& nextDay, std::int16_t& nextYear);
void PreviousDay(std::int16_t month, std::int16_t day, std::int16_t year, std::int16_t& prevMonth,
                 std::int16_t& prevDay, std::int16_t& prevYear);

// How a year below 100 is read: the command line's 96 is 1996 and its 5 is 1905
// (In1900s); the dialog's window makes 50..99 19xx and 00..49 20xx (Window1950).
enum class ShortYears : std::uint8_t { In1900s, Window1950 };

// `year` with its century: a year below 100 by `rule`, any other as it is.
std::int16_t FullYear(std::int16_t year, ShortYears rule);

// 1901..1999 give 1..99, 2000 and later lose 2000 (2100 gives 100); 1900 and below stay.
void FoldYear(std::int16_t& year);

// The integer value of a text as the date reader takes it: blanks and tabs skipped, an
// optional sign, decimal digits up to the first other character, 0 without digits; cut to
// its low 16 bits.
std::int16_t IntegerValue(std::string_view text);

}  // namespace engine
