// The CSV price file: one record per security, written as DOS text.
//
// Each record follows the template "\"%s\",%4.3f,\"%d/%d/%d\",\"   \"" and ends with a carriage
// return and a line feed: the ticker in quotes and unchanged, the price with three decimals,
// the price date, and a constant field of three blanks. Records are gathered in one large
// buffer and written out in big pieces; any failure to write them is remembered, so that the
// conversion can refuse to call a truncated file saved.
#pragma once

#include <memory>
#include <string_view>

#include "converter/engine/calendar.h"
#include "platform/kernel/wintypes.h"

namespace engine {

class CsvOutput {
 public:
  explicit CsvOutput(HFILE file);
  CsvOutput(const CsvOutput&) = delete;
  CsvOutput& operator=(const CsvOutput&) = delete;

  // Writes out what is buffered and closes the file; true when every byte was written and
  // the close succeeded.
  bool Close();

 private:
  friend void WritePriceRecord(CsvOutput& output, std::string_view ticker, double price,
                               CalendarDate date);
  void Flush();
  void Append(const char* text, size_t length);
  void SetDate(CalendarDate date);

  HFILE file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
  // The end of a record is the same for every record of a conversion: kept ready once.
  CalendarDate date_{};
  bool haveDate_ = false;
  char dateTail_[40];
  size_t dateTailLength_ = 0;
};

// Appends one record: "IBM", 100.5 and 3/5/96 give "IBM",100.500,"3/5/96","   " CR LF.
void WritePriceRecord(CsvOutput& output, std::string_view ticker, double price, CalendarDate date);

}  // namespace engine
