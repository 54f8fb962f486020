// The CSV price record and its buffered output; see csv_output.h.
#include "converter/engine/csv_output.h"

#include <cstring>

#include "converter/engine/price_format.h"
#include "platform/kernel/file.h"

namespace engine {
namespace {

constexpr size_t kBufferSize = size_t(1) << 20;

char* WriteInteger(int value, char* out) {
  unsigned magnitude = unsigned(value);
  if (value < 0) *out++ = '-', magnitude = 0u - magnitude;
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  while (n) *out++ = digits[--n];
  return out;
}

}  // namespace

CsvOutput::CsvOutput(HFILE file) : file_(file), buffer_(new char[kBufferSize]) {}

void CsvOutput::Flush() {
  if (used_ && !failed_ && _lwrite(file_, buffer_.get(), UINT(used_)) != UINT(used_)) failed_ = true;
  used_ = 0;
}

void CsvOutput::Append(const char* text, size_t length) {
  while (length) {
    if (used_ == kBufferSize) Flush();
    const size_t room = kBufferSize - used_;
    const size_t n = length < room ? length : room;
    std::memcpy(buffer_.get() + used_, text, n);
    used_ += n, text += n, length -= n;
  }
}

void CsvOutput::SetDate(CalendarDate date) {
  date_ = date;
  haveDate_ = true;
  // Everything after the price: the date field and the constant field.
  char* out = dateTail_;
  *out++ = ',';
  *out++ = '"';
  out = WriteInteger(date.month, out);
  *out++ = '/';
  out = WriteInteger(date.day, out);
  *out++ = '/';
  out = WriteInteger(date.year, out);
  std::memcpy(out, "\",\"   \"\r\n", 9);
  dateTailLength_ = size_t(out + 9 - dateTail_);
}

bool CsvOutput::Close() {
  Flush();
  const bool closed = _lclose(file_) == 0;
  return closed && !failed_;
}

void WritePriceRecord(CsvOutput& output, std::string_view ticker, double price, CalendarDate date) {
  if (!output.haveDate_ || !(output.date_ == date)) output.SetDate(date);
  const size_t longest = ticker.size() + 3 + kMaxPriceText + output.dateTailLength_;
  if (kBufferSize - output.used_ < longest) output.Flush();
  if (longest > kBufferSize) {  // a ticker of a megabyte: no reader makes one, but be whole
    output.Append("\"", 1);
    output.Append(ticker.data(), ticker.size());
    char price_text[kMaxPriceText + 2] = "\",";
    char* end = FormatPrice(price, price_text + 2);
    output.Append(price_text, size_t(end - price_text));
    output.Append(output.dateTail_, output.dateTailLength_);
    return;
  }
  char* out = output.buffer_.get() + output.used_;
  *out++ = '"';
  std::memcpy(out, ticker.data(), ticker.size());
  out += ticker.size();
  *out++ = '"';
  *out++ = ',';
  out = FormatPrice(price, out);
  std::memcpy(out, output.dateTail_, output.dateTailLength_);
  out += output.dateTailLength_;
  output.used_ = size_t(out - output.buffer_.get());
}

}  // namespace engine
