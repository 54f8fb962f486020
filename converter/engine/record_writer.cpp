// The record writer's buffers and its rare records longer than a buffer; see
// record_writer.h.
#include "converter/engine/record_writer.h"

#include <algorithm>

#include "converter/engine/symbol_map.h"
#include "platform/kernel/file.h"

namespace engine {

// Gathers price records in one buffer and passes them on when it fills: to the file, or, for a
// writer in memory, onto a list of pieces that another writer later takes over with Write. Flush
// is where the writer's own buffer is handed on, and the total of bytes is always what was handed
// on plus what is still buffered. A failed file write sets a flag that stops later writes and that
// Finish reports.
RecordWriter::RecordWriter(HFILE file, const RecordStyle& style, CalendarDate date, const HeldPrices* held,
                           size_t capacity)
    : file_(file),
      style_(style),
      date_(date),
      held_(held),
      layout_(LayoutOf(style, date)),
      head_(layout_.head),
      middle_(layout_.middle),
      tail_(layout_.tail),
      fixedLength_(layout_.head.size() + layout_.middle.size() + layout_.tail.size() +
                   decltype(tail_)::kSlack),
      inMemory_(file == HFILE_ERROR),
      buffer_(new char[capacity]),
      capacity_(capacity) {}

RecordWriter::RecordWriter(HFILE file, const RecordStyle& style, CalendarDate date, const HeldPrices* held)
    : RecordWriter(file, style, date, held, kBufferSize) {
  // The header goes through Append like a record, so its length is kept for RecordBytes to
  // subtract; otherwise a file with only a header would seem to have records.
  headerLength_ = layout_.header.size();
  Append(layout_.header);
}

RecordWriter::RecordWriter(const RecordStyle& style, CalendarDate date, const HeldPrices* held)
    : RecordWriter(HFILE_ERROR, style, date, held, kFirstMemoryBuffer) {}

// The counts are zeroed once handed over, so calling this again, as Finish does after TakePieces,
// adds nothing twice.
void RecordWriter::CountHeld() {
  if (held_) held_->Count(heldBack_, added_, writtenNames_);
  heldBack_ = added_ = 0;
}

void RecordWriter::NoteWritten(std::string_view symbol) {
  lastWritten_.assign(symbol);
  writtenNames_.emplace(symbol);
}

void RecordWriter::Flush() {
  written_ += used_;
  if (inMemory_) {  // the full buffer is kept as it is, and a fresh one takes the next records
    if (used_) {
      pieces_.push_back({std::move(buffer_), used_, capacity_});
      if (!spare_.empty()) {
        buffer_ = std::move(spare_.back());
        spare_.pop_back();
        capacity_ = kBufferSize;
      } else {
        // Doubles from 4 KB, so the ninth buffer and those after it are 1 MB.
        capacity_ = std::min(2 * capacity_, kBufferSize);
        buffer_.reset(new char[capacity_]);
      }
    }
  } else if (used_ && !failed_ && _lwrite(file_, buffer_.get(), UINT(used_)) != UINT(used_)) {
    failed_ = true;
  }
  used_ = 0;
}

RecordPieces RecordWriter::TakePieces() {
  CountHeld();
  if (used_) pieces_.push_back({std::move(buffer_), used_, capacity_}), used_ = 0;
  if (!buffer_) capacity_ = kFirstMemoryBuffer, buffer_.reset(new char[capacity_]);
  return std::exchange(pieces_, {});
}

RecordPieces RecordWriter::Write(RecordPieces pieces) {
  // The writer's own buffered records come before the pieces, so they must leave first to keep the
  // order.
  Flush();
  for (const RecordPiece& piece : pieces) written_ += piece.length;
  if (inMemory_) {
    for (RecordPiece& piece : pieces) pieces_.push_back(std::move(piece));
    return {};
  }
  for (const RecordPiece& piece : pieces)
    if (!failed_ && _lwrite(file_, piece.text.get(), UINT(piece.length)) != UINT(piece.length))
      failed_ = true;
  return pieces;
}

void RecordWriter::Reuse(RecordPieces& spent) {
  // Flush takes each spare to hold kBufferSize bytes, so smaller buffers must not get in; they are
  // freed by the clear.
  for (RecordPiece& piece : spent)
    if (piece.capacity == kBufferSize) spare_.push_back(std::move(piece.text));
  spent.clear();
  // Nothing written yet into the small first buffer: a spare one takes its place.
  if (inMemory_ && used_ == 0 && capacity_ < kBufferSize && !spare_.empty()) {
    buffer_ = std::move(spare_.back());
    spare_.pop_back();
    capacity_ = kBufferSize;
  }
}

void RecordWriter::Append(std::string_view text) {
  // Text may be split between buffers: with 4090 of 4096 bytes used, a 10-byte text puts 6 bytes
  // here and 4 in the next buffer.
  while (!text.empty()) {
    if (used_ == capacity_) Flush();
    const size_t n = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void RecordWriter::WriteRecordInParts(std::string_view symbol, const Price& price) {
  char text[kMaxPriceText];
  const char* const end =
      style_.form == OutputForm::Csv ? FormatPrice(price, text) : FormatStatedPrice(price, text);
  Append(head_.whole);
  Append(symbol);
  Append(middle_.whole);
  Append(std::string_view(text, size_t(end - text)));
  Append(tail_.whole);
}

bool RecordWriter::WroteUnderItsNamespace(std::string_view ticker, std::string_view symbol,
                                          const Price& price) {
  // Nothing is appended before this lookup succeeds, so on false the caller can still write the
  // ordinary record.
  const MappedSymbol* mapped = style_.symbols->Find(ticker);
  if (!mapped || mapped->gnucashNamespace.empty()) return false;
  std::string head;
  AppendGnuCashField(head, mapped->gnucashNamespace);
  head.append(",\"");
  char text[kMaxPriceText];
  const char* const end = FormatStatedPrice(price, text);
  Append(head);
  Append(symbol);
  Append(middle_.whole);
  Append(std::string_view(text, size_t(end - text)));
  Append(tail_.whole);
  return true;
}

bool RecordWriter::Finish() {
  CountHeld();
  // The last write can fail too, so failed_ is read only after it.
  Flush();
  return !failed_;
}

}  // namespace engine
