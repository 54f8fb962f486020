// The CSV price file's buffer, its date field and its rare long records; see csv_output.h.
#include "converter/engine/csv_output.h"

#include <algorithm>
#include <string>

#include "platform/kernel/file.h"

namespace engine {
namespace {

// The columns of the GnuCash form, as its importer's column types call them.
constexpr char kGnuCashHeader[] = "Namespace,Symbol,Price,Date,Currency\n";

char* WriteInteger(int value, char* out) {
  unsigned magnitude = unsigned(value);
  if (value < 0) *out++ = '-', magnitude = 0u - magnitude;
  return detail::WriteUnsigned(magnitude, out);
}

// The parts of a modern form's record that are the same for every record of a conversion.
void FormParts(const RecordStyle& style, std::string& head, std::string& middle, std::string& tail) {
  char date[32];
  char* end = date;
  for (int at = 1000; at > 1 && style.fullDate.year < at && style.fullDate.year >= 0; at /= 10) *end++ = '0';
  end = WriteInteger(style.fullDate.year, end);
  *end++ = '-';
  *end++ = char('0' + style.fullDate.month / 10 % 10);
  *end++ = char('0' + style.fullDate.month % 10);
  *end++ = '-';
  *end++ = char('0' + style.fullDate.day / 10 % 10);
  *end++ = char('0' + style.fullDate.day % 10);
  const std::string iso(date, end);
  // Built by appending: g++ 12 sees overlaps that are not there in chains of operator+.
  head.clear(), middle.clear(), tail.clear();
  switch (style.form) {
    case OutputForm::GnuCash:
      head.append("\"");
      for (const char c : style.gnucashNamespace) head.append(c == '"' ? 2 : 1, c);  // a quote is doubled
      head.append("\",\"");
      middle.append("\",");
      tail.append(",").append(iso).append(",").append(style.currency).append("\n");
      break;
    case OutputForm::Ledger:
      head.append("P ").append(iso).append(" ");
      middle.append(" ");
      tail.append(" ").append(style.currency).append("\n");
      break;
    case OutputForm::Beancount:
      head.append(iso).append(" price ");
      middle.append(" ");
      tail.append(" ").append(style.currency).append("\n");
      break;
    case OutputForm::Csv:
      break;
  }
}

}  // namespace

CsvOutput::CsvOutput(HFILE file, const RecordStyle& style)
    : file_(file), style_(style), buffer_(new char[kBufferSize]), capacity_(kBufferSize) {
  FormParts(style_, head_, middle_, tail_);
  if (style_.form == OutputForm::GnuCash) Append(kGnuCashHeader, sizeof kGnuCashHeader - 1);
}

CsvOutput::CsvOutput(const RecordStyle& style)
    : file_(HFILE_ERROR),
      style_(style),
      inMemory_(true),
      buffer_(new char[kFirstMemoryBuffer]),
      capacity_(kFirstMemoryBuffer) {
  FormParts(style_, head_, middle_, tail_);
}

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

void CsvOutput::WriteFormRecord(std::string_view ticker, const Price& price) {
  symbol_.clear();
  switch (style_.form) {
    case OutputForm::GnuCash:
      for (const char c : ticker) {
        if (c == '"') symbol_ += '"';  // a quote inside a CSV field is doubled
        symbol_ += c;
      }
      break;
    case OutputForm::Ledger:
      AppendLedgerCommodity(symbol_, ticker);
      break;
    case OutputForm::Beancount:
      AppendBeancountCommodity(symbol_, ticker);
      break;
    case OutputForm::Csv:
      break;
  }
  char text[kMaxPriceText];
  const char* const end = FormatPrice(price, text);
  Append(head_.data(), head_.size());
  Append(symbol_.data(), symbol_.size());
  Append(middle_.data(), middle_.size());
  Append(text, size_t(end - text));
  Append(tail_.data(), tail_.size());
}

bool CsvOutput::Finish() {
  Flush();
  return !failed_;
}

}  // namespace engine
