// The calendar: typed dates, command-line dates, day steps and short years.
#include "converter/engine/calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// Runs the calendar functions over tables of inputs and expected results, then over a 400-year
// walk and against the system clock. The parse table also records what a refused text leaves in
// its outputs, and the step table starts from such impossible dates too. Parsing applies the
// two-digit window, while validation and the leap-year rule take a year as it stands. The tests
// share no state.
struct ParseCase {
  const char* text;
  bool valid;
  engine::CalendarDate after;  // what the outputs hold, starting from {-1, -1, -1}
};

// The year's text counts for four characters at most: 19961 reads as 1996, while a leading blank
// uses one up and leaves 199. A number below 50 gains 2000, so -5 becomes 1995, and one from 50 to
// 99 gains 1900. Others stay as read, and 150 and 1900 are refused.
TEST(ParseDate, ReadsWindowsAndRefusesAsTheDialogExpects) {
  const ParseCase cases[] = {
      // text              valid   month, day, year afterwards
      {"1/15/96", true, {1, 15, 1996}},       {"1/15/1996", true, {1, 15, 1996}},
      {"1/15/49", true, {1, 15, 2049}},       {"1/15/50", true, {1, 15, 1950}},
      {"2/29/00", true, {2, 29, 2000}},       {"1/15/", true, {1, 15, 2000}},
      {"1/15/-5", true, {1, 15, 1995}},       {"1/1/1900", false, {1, 1, 1900}},
      {"1/1/1901", true, {1, 1, 1901}},       {"2/29/1900", false, {2, 29, 1900}},
      {"1/15/150", false, {1, 15, 150}},      {"1/15/19961", true, {1, 15, 1996}},
      {"1/15/ 1996", false, {1, 15, 199}},    {" 1/ 15/ 96", true, {1, 15, 1996}},
      {"\t1/\t15/\t96", true, {1, 15, 1996}}, {"1x/15/96", true, {1, 15, 1996}},
      {"a/15/96", false, {0, 15, 1996}},      {"1/15", false, {1, 15, -1}},
      {"115", false, {-1, -1, -1}},           {"", false, {-1, -1, -1}},
      {"13/1/96", false, {13, 1, 1996}},      {"0/1/96", false, {0, 1, 1996}},
      {"4/31/96", false, {4, 31, 1996}},      {"+2/+3/+97", true, {2, 3, 1997}},
      {"+2/+3/+1997", false, {2, 3, 199}},  // the sign is one of the four
      {"65537/1/96", true, {1, 1, 1996}},   // cut to 16 bits: 65537 is 1
      {"2/3/9999", true, {2, 3, 9999}},       {"12/31/2049", true, {12, 31, 2049}},
  };
  for (const ParseCase& c : cases) {
    // A -1 that remains marks an output never written: 1/15 has no second slash and leaves the
    // year at -1.
    engine::CalendarDate date{-1, -1, -1};
    EXPECT_EQ(engine::ParseDate(c.text, date), c.valid) << c.text;
    EXPECT_EQ(date, c.after) << c.text;
  }
}

// The year is taken literally, so 96 is the year 96. 2/29/0 is refused even though IsLeapYear
// holds for 0.
TEST(IsValidDate, HasNoWindowAndNoUpperBound) {
  const struct {
    std::int16_t m, d, y;
    bool valid;
  } cases[] = {
      {1, 15, 96, true},   {2, 29, 96, true},  {2, 29, 0, false},     {2, 29, 2100, false},
      {2, 29, 2000, true}, {1, 1, 1, true},    {12, 31, 32767, true}, {1, 1, -1, false},
      {0, 1, 96, false},   {13, 1, 96, false}, {4, 31, 96, false},    {4, 0, 96, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::IsValidDate(c.m, c.d, c.y), c.valid) << c.m << "/" << c.d << "/" << c.y;
}

TEST(IsLeapYear, IsGregorianOnAnyNumber) {
  for (int year : {96, 4, 0, 1996, 2000, 2400, -4})
    EXPECT_TRUE(engine::IsLeapYear(std::int16_t(year))) << year;
  for (int year : {100, 1900, 2100, 1997, 1}) EXPECT_FALSE(engine::IsLeapYear(std::int16_t(year))) << year;
}

struct StepCase {
  engine::CalendarDate from, next, previous;
};

// 2/45 steps back to 2/44 without being pulled into range, whereas 13/5 steps forward out of a
// month of no days and wraps to 1/1 of the next year. From 14/1 back, the last day of month 13 is
// 0.
TEST(DaySteps, CrossMonthsYearsAndLeapDays) {
  const StepCase cases[] = {
      // from            NextDay           PreviousDay
      {{2, 28, 1996}, {2, 29, 1996}, {2, 27, 1996}},
      {{2, 29, 1996}, {3, 1, 1996}, {2, 28, 1996}},
      {{2, 28, 1997}, {3, 1, 1997}, {2, 27, 1997}},
      {{12, 31, 1996}, {1, 1, 1997}, {12, 30, 1996}},
      {{3, 1, 1996}, {3, 2, 1996}, {2, 29, 1996}},
      {{3, 1, 2100}, {3, 2, 2100}, {2, 28, 2100}},
      {{5, 1, 1996}, {5, 2, 1996}, {4, 30, 1996}},
      {{1, 1, 1997}, {1, 2, 1997}, {12, 31, 1996}},
      // Dates a failed parse leaves behind.
      {{2, 30, 1996}, {3, 1, 1996}, {2, 29, 1996}},
      {{2, 45, 1996}, {3, 1, 1996}, {2, 44, 1996}},
      {{4, 0, 1996}, {4, 1, 1996}, {3, 31, 1996}},
      {{12, 40, 1996}, {1, 1, 1997}, {12, 39, 1996}},
      // A month outside 1..12 has no days.
      {{13, 1, 1996}, {1, 1, 1997}, {12, 31, 1996}},
      {{13, 5, 1996}, {1, 1, 1997}, {13, 4, 1996}},
      {{0, 1, 1996}, {1, 1, 1996}, {12, 31, 1995}},
      {{14, 1, 1996}, {1, 1, 1997}, {13, 0, 1996}},
      {{-3, 1, 1996}, {-2, 1, 1996}, {12, 31, 1995}},
  };
  for (const StepCase& c : cases) {
    engine::CalendarDate d = c.from;
    engine::NextDay(d.month, d.day, d.year, d.month, d.day, d.year);  // in place, as the dialog steps
    EXPECT_EQ(d, c.next) << c.from.month << "/" << c.from.day << "/" << c.from.year;
    // The forward step has overwritten d, so the backward step needs the case's date again.
    d = c.from;
    engine::PreviousDay(d.month, d.day, d.year, d.month, d.day, d.year);
    EXPECT_EQ(d, c.previous) << c.from.month << "/" << c.from.day << "/" << c.from.year;
  }
}

TEST(DaySteps, StepEveryDayOfFourHundredYearsBothWays) {
  // Forward from 1/1/1901 and back again must visit the same valid dates.
  engine::CalendarDate d{1, 1, 1901};
  int days = 0;
  while (d.year < 2301) {
    ASSERT_TRUE(engine::IsValidDate(d.month, d.day, d.year));
    engine::CalendarDate next;
    engine::NextDay(d.month, d.day, d.year, next.month, next.day, next.year);
    engine::CalendarDate back;
    engine::PreviousDay(next.month, next.day, next.year, back.month, back.day, back.year);
    // ASSERT ends the test at the first mismatch; with EXPECT, a step that stood still would keep
    // the loop from ever reaching 2301.
    ASSERT_EQ(back, d);
    d = next;
    ++days;
  }
  // 1901 to 2300 holds 100 multiples of 4, of which 2100, 2200 and 2300 are no leap years: 97 leap
  // days.
  EXPECT_EQ(days, 400 * 365 + 97);
}

TEST(FoldYear, GivesTheShortYear) {
  const struct {
    int year, folded;
  } cases[] = {
      {1996, 96}, {1901, 1}, {2000, 0}, {2049, 49}, {2100, 100}, {1900, 1900}, {96, 96}, {0, 0}, {-5, -5},
  };
  for (const auto& c : cases) {
    // FoldYear changes a 16-bit year in place, so the table's int is copied first. 1900 stays
    // whole, while 1901 gives 1.
    std::int16_t year = std::int16_t(c.year);
    engine::FoldYear(year);
    EXPECT_EQ(year, c.folded) << c.year;
  }
}

// Spaces and tabs are skipped, but a newline ends the reading with 0. Larger values wrap modulo
// 65536: 99999 - 131072 is -31073.
TEST(IntegerValue, SkipsBlanksReadsSignAndCutsTo16Bits) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},    {"abc", 0},       {"  \t42x", 42},   {"-7", -7},   {"+7", 7},         {"- 7", 0},
      {"\n7", 0}, {"32767", 32767}, {"32768", -32768}, {"65536", 0}, {"99999", -31073}, {"-32769", 32767},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::IntegerValue(c.text), c.value) << c.text;
}

TEST(GetToday, IsTheLocalDateWithAFullYear) {
  // Around midnight the clock and GetToday may fall on either side of it: the comparison is
  // made again with fresh readings until both were taken within one day.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const engine::CalendarDate today = engine::GetToday();
    const std::time_t after = std::time(nullptr);
    std::tm first{}, last{};
    localtime_r(&before, &first);
    localtime_r(&after, &last);
    if (first.tm_mday != last.tm_mday) continue;
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    EXPECT_EQ(today, (engine::CalendarDate{std::int16_t(first.tm_mon + 1), std::int16_t(first.tm_mday),
                                           std::int16_t(first.tm_year + 1900)}));
    EXPECT_TRUE(engine::IsValidDate(today.month, today.day, today.year));
    return;
  }
  FAIL() << "the date changed during every attempt";
}

}  // namespace
