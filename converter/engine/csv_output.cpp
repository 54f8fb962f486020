// The CSV price file's buffer, its date field and its rare long records; see csv_output.h.
#include "converter/engine/csv_output.h"

#include <algorithm>

#include "platform/kernel/file.h"

namespace engine {
namespace {

char* WriteInteger(int value, char* out) {
  unsigned magnitude = unsigned(value);
  if (value < 0) *out++ = '-', magnitude = 0u - magnitude;
  return detail::WriteUnsigned(magnitude, out);
}

}  // namespace

CsvOutput::CsvOutput(HFILE file) : file_(file), buffer_(new char[kBufferSize]), capacity_(kBufferSize) {}

CsvOutput::CsvOutput()
    : file_(HFILE_ERROR), inMemory_(true), buffer_(new char[kFirstMemoryBuffer]), capacity_(kFirstMemoryBuffer) {}

void CsvOutput::Flush() {
  if (inMemory_) {  // the full buffer is kept as it is, and a fresh one takes the next records
    if (used_) {
      pieces_.push_back({std::move(buffer_), used_});
      capacity_ = std::min(2 * capacity_, kBufferSize);
      buffer_.reset(new char[capacity_]);
    }
  } else if (used_ && !failed_ && _lwrite(file_, buffer_.get(), UINT(used_)) != UINT(used_)) {
    failed_ = true;
  }
  used_ = 0;
}

CsvPieces CsvOutput::TakePieces() {
  if (used_) pieces_.push_back({std::move(buffer_), used_}), used_ = 0;
  if (!buffer_) capacity_ = kFirstMemoryBuffer, buffer_.reset(new char[capacity_]);
  return std::exchange(pieces_, {});
}

void CsvOutput::Write(CsvPieces pieces) {
  Flush();
  if (inMemory_) {
    for (CsvPiece& piece : pieces) pieces_.push_back(std::move(piece));
    return;
  }
  for (const CsvPiece& piece : pieces)
    if (!failed_ && _lwrite(file_, piece.text.get(), UINT(piece.length)) != UINT(piece.length)) failed_ = true;
}

void CsvOutput::Append(const char* text, size_t length) {
  while (length) {
    if (used_ == capacity_) Flush();
    const size_t room = capacity_ - used_;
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

void CsvOutput::WriteLongRecord(std::string_view ticker, const Price& price) {
  Append("\"", 1);
  Append(ticker.data(), ticker.size());
  char text[kMaxPriceText + 2] = "\",";
  char* end = FormatPrice(price, text + 2);
  Append(text, size_t(end - text));
  Append(dateTail_, dateTailLength_);
}

bool CsvOutput::Finish() {
  Flush();
  return !failed_;
}

}  // namespace engine
