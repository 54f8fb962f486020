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
  if (style_.form == OutputForm::GnuCash) {
    headerLength_ = sizeof kGnuCashHeader - 1;
    Append(kGnuCashHeader, headerLength_);
  }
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
  written_ += used_;
  if (inMemory_) {  // the full buffer is kept as it is, and a fresh one takes the next records
    if (used_) {
      pieces_.push_back({std::move(buffer_), used_, capacity_});
      if (!spare_.empty()) {
        buffer_ = std::move(spare_.back());
        spare_.pop_back();
        capacity_ = kBufferSize;
      } else {
        capacity_ = std::min(2 * capacity_, kBufferSize);
        buffer_.reset(new char[capacity_]);
      }
    }
  } else if (used_ && !failed_ && _lwrite(file_, buffer_.get(), UINT(used_)) != UINT(used_)) {
    failed_ = true;
  }
  used_ = 0;
}

CsvPieces CsvOutput::TakePieces() {
  if (used_) pieces_.push_back({std::move(buffer_), used_, capacity_}), used_ = 0;
  if (!buffer_) capacity_ = kFirstMemoryBuffer, buffer_.reset(new char[capacity_]);
  return std::exchange(pieces_, {});
}

CsvPieces CsvOutput::Write(CsvPieces pieces) {
  Flush();
  for (const CsvPiece& piece : pieces) written_ += piece.length;
  if (inMemory_) {
    for (CsvPiece& piece : pieces) pieces_.push_back(std::move(piece));
    return {};
  }
  for (const CsvPiece& piece : pieces)
    if (!failed_ && _lwrite(file_, piece.text.get(), UINT(piece.length)) != UINT(piece.length))
      failed_ = true;
  return pieces;
}

void CsvOutput::Reuse(CsvPieces& spent) {
  for (CsvPiece& piece : spent)
    if (piece.capacity == kBufferSize) spare_.push_back(std::move(piece.text));
  spent.clear();
  // Nothing written yet into the small first buffer: a spare one takes its place.
  if (inMemory_ && used_ == 0 && capacity_ < kBufferSize && !spare_.empty()) {
    buffer_ = std::move(spare_.back());
    spare_.pop_back();
    capacity_ = kBufferSize;
  }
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
  // A record's end, not a C string: no NUL follows it.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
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

namespace {

// Whether a symbol is written as it stands in `form`: nearly every ticker is capitals (and
// digits), and takes no spelling at all.
bool WrittenAsItIs(OutputForm form, std::string_view ticker) {
  if (ticker.empty()) return false;
  for (const char c : ticker) {
    const bool capital = c >= 'A' && c <= 'Z';
    if (form == OutputForm::Ledger ? !capital : !(capital || (c >= '0' && c <= '9'))) return false;
  }
  if (form == OutputForm::Beancount) return ticker.size() >= 2 && ticker.size() <= 24 && ticker[0] >= 'A';
  return true;
}

}  // namespace

void CsvOutput::WriteFormRecord(std::string_view ticker, const Price& price) {
  std::string_view symbol = ticker;
  if (!WrittenAsItIs(style_.form, ticker)) {
    symbol_.clear();
    switch (style_.form) {
      case OutputForm::GnuCash: {
        std::string text;
        AppendAsUtf8(text, ticker);
        for (const char c : text) symbol_.append(c == '"' ? 2 : 1, c);  // a quote inside a field is doubled
        break;
      }
      case OutputForm::Ledger:
        AppendLedgerCommodity(symbol_, ticker);
        break;
      case OutputForm::Beancount:
        AppendBeancountCommodity(symbol_, ticker);
        break;
      case OutputForm::Csv:
        break;
    }
    symbol = symbol_;
  }
  // Put together in the buffer in one go, as the CSV record is.
  const size_t longest = head_.size() + symbol.size() + middle_.size() + kMaxPriceText + tail_.size();
  if (capacity_ - used_ < longest) Flush();
  if (capacity_ - used_ < longest) {  // a record longer than a whole buffer: piece by piece
    char text[kMaxPriceText];
    const char* const end = FormatPrice(price, text);
    Append(head_.data(), head_.size());
    Append(symbol.data(), symbol.size());
    Append(middle_.data(), middle_.size());
    Append(text, size_t(end - text));
    Append(tail_.data(), tail_.size());
    return;
  }
  char* out = buffer_.get() + used_;
  const auto put = [&out](std::string_view part) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  put(head_);
  put(symbol);
  put(middle_);
  out = FormatPrice(price, out);
  put(tail_);
  used_ = size_t(out - buffer_.get());
}

bool CsvOutput::Finish() {
  Flush();
  return !failed_;
}

}  // namespace engine
