// The CSV price file: one record per security, written as DOS text; or the same records in
// another form (output_form.h).
//
// Each record follows the template "\"%s\",%4.3f,\"%d/%d/%d\",\"   \"" and ends with a carriage
// return and a line feed: the ticker in quotes and unchanged, the price with three decimals,
// the price date, and a constant field of three blanks. Records are gathered in one large
// buffer and written out in big pieces; any failure to write them is remembered, so that the
// conversion can refuse to call a truncated file saved.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/engine/calendar.h"
#include "converter/engine/output_form.h"
#include "converter/engine/price_format.h"
#include "platform/kernel/wintypes.h"

namespace engine {

// Records gathered in memory, in order, to be written to a file later.
struct CsvPiece {
  std::unique_ptr<char[]> text;
  size_t length;
  size_t capacity;  // bytes that `text` has room for
};
using CsvPieces = std::vector<CsvPiece>;

class CsvOutput {
 public:
  // Records written to `file` in `style`'s form, after the form's header line if it has one.
  explicit CsvOutput(HFILE file, const RecordStyle& style = {});
  // Records kept in memory, for TakePieces; nothing is written anywhere, and no header.
  explicit CsvOutput(const RecordStyle& style = {});
  const RecordStyle& style() const { return style_; }
  CsvOutput(const CsvOutput&) = delete;
  CsvOutput& operator=(const CsvOutput&) = delete;

  // Writes out what is buffered; true when every byte of every record was written. The file
  // stays open: its owner finishes it.
  bool Finish();
  // Forgets what is buffered, writing nothing more: for a conversion that failed.
  void Discard() { used_ = 0; }
  // True once a record has been written or buffered (a form's header line is none).
  bool HasRecords() const { return written_ + used_ > headerLength_; }

  // Records kept in memory, all of them, in order; the output is empty afterwards.
  CsvPieces TakePieces();
  // Appends records gathered by an output in memory after those written so far: to the
  // file, or, for an output in memory, to its own pieces. Gives back the pieces written to
  // the file, whose buffers an output in memory can use again (Reuse).
  CsvPieces Write(CsvPieces pieces);
  // For an output in memory: the full-size buffers among `spent` take the next records
  // before any new buffer is made, so that their pages are not given back and faulted in
  // again. `spent` is empty afterwards.
  void Reuse(CsvPieces& spent);

 private:
  friend void WritePriceRecord(CsvOutput& output, std::string_view ticker, const Price& price,
                               CalendarDate date);
  static constexpr size_t kBufferSize = size_t(1) << 20;
  // Records in memory start in a small buffer and take larger ones as they grow, so that
  // the records of a small block cost no megabyte.
  static constexpr size_t kFirstMemoryBuffer = size_t(4) << 10;
  void Flush();
  void Append(const char* text, size_t length);
  void SetDate(CalendarDate date);
  void WriteLongRecord(std::string_view ticker, const Price& price);
  void WriteFormRecord(std::string_view ticker, const Price& price);

  HFILE file_;
  RecordStyle style_;
  // A modern form's record: the text before the symbol, between it and the price, after it.
  std::string head_, middle_, tail_, symbol_;
  bool inMemory_ = false;
  CsvPieces pieces_;                            // in memory: the filled buffers
  std::vector<std::unique_ptr<char[]>> spare_;  // in memory: buffers of kBufferSize to use again
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;  // of buffer_
  size_t used_ = 0;
  std::uint64_t written_ = 0;  // bytes handed on: to the file, or into pieces
  size_t headerLength_ = 0;
  bool failed_ = false;
  // The end of a record is the same for every record of a conversion: kept ready once.
  CalendarDate date_{};
  bool haveDate_ = false;
  char dateTail_[40];
  size_t dateTailLength_ = 0;
};

// Appends one record: "IBM", 100.5 and 3/5/96 give "IBM",100.500,"3/5/96","   " CR LF.
inline void WritePriceRecord(CsvOutput& output, std::string_view ticker, const Price& price,
                             CalendarDate date);
inline void WritePriceRecord(CsvOutput& output, std::string_view ticker, double price, CalendarDate date) {
  WritePriceRecord(output, ticker, Price::Binary(price), date);
}

// ---------------------------------------------------------------------------------------
// Implementation details: a record is put together inline, since one is written per line.

namespace detail {

// Copies up to 32 bytes with a few fixed-size moves, reading nothing outside [from, from + n).
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace detail

inline void WritePriceRecord(CsvOutput& output, std::string_view ticker, const Price& price,
                             CalendarDate date) {
  if (output.style_.form != OutputForm::Csv) {
    output.WriteFormRecord(ticker, price);
    return;
  }
  if (!output.haveDate_ || !(output.date_ == date)) output.SetDate(date);
  if (ticker.size() > 32) {  // no reader makes one, but the writer takes any ticker
    output.WriteLongRecord(ticker, price);
    return;
  }
  constexpr size_t kLongest = 32 + 3 + kMaxPriceText + sizeof output.dateTail_;
  if (output.capacity_ - output.used_ < kLongest) output.Flush();
  char* out = output.buffer_.get() + output.used_;
  *out++ = '"';
  detail::CopyShort(out, ticker.data(), ticker.size());
  out += ticker.size();
  *out++ = '"';
  *out++ = ',';
  out = FormatPrice(price, out);
  std::memcpy(out, output.dateTail_, sizeof output.dateTail_);  // one fixed-size copy
  out += output.dateTailLength_;
  output.used_ = size_t(out - output.buffer_.get());
}

}  // namespace engine
