// The writer of a conversion's price records, in the output form its style names
// (output_form.h): to a file, or into memory for a block converted on a worker thread.
//
// Each record is put together from the form's layout for the conversion's date and written
// whole: in the CSV form "\"%s\",%4.3f,\"%d/%d/%d\",\"   \"" ending with a carriage return and a
// line feed. Records are gathered in one large buffer and written out in big pieces; any
// failure to write them is remembered, so that the conversion can refuse to call a
// truncated file saved.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "converter/engine/calendar.h"
#include "converter/engine/journal.h"
#include "converter/engine/output_form.h"
#include "converter/engine/price_format.h"
#include "platform/kernel/wintypes.h"

namespace engine {

// Records gathered in memory, in order, to be written to a file later.
struct RecordPiece {
  std::unique_ptr<char[]> text;
  size_t length;
  size_t capacity;  // bytes that `text` has room for
};
using RecordPieces = std::vector<RecordPiece>;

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

// A fixed part of every record, kept so that it is copied with one fixed-size move when it
// is short, as the CSV record's parts are: the move may write past the part's end, into
// room the record leaves for it (kSlack): 16 bytes for a head or a middle, 64 for a tail.
template <size_t Slack>
struct RecordPart {
  static constexpr size_t kSlack = Slack;
  explicit RecordPart(std::string_view text) : whole(text) {
    if (text.size() <= kSlack) std::memcpy(padded, text.data(), text.size());
  }
  char* PutAt(char* out) const {
    if (whole.size() <= 16)  // a head or a middle: one move
      std::memcpy(out, padded, 16);
    else if (kSlack >= 32 && whole.size() <= 32)  // the CSV record's tail: two
      std::memcpy(out, padded, 32);
    else if (whole.size() <= kSlack)
      std::memcpy(out, padded, kSlack);
    else
      std::memcpy(out, whole.data(), whole.size());
    return out + whole.size();
  }
  std::string whole;
  char padded[kSlack < 16 ? 16 : kSlack] = {};
};

}  // namespace detail

class RecordWriter {
 public:
  // Records of the price date `date` (with its full year) written to `file` in `style`'s
  // form, after the form's header line if it has one. With `held`, a record whose symbol
  // the file already holds a price of is not written (journal.h), and what was held back
  // and written is counted there.
  RecordWriter(HFILE file, const RecordStyle& style, CalendarDate date, const HeldPrices* held = nullptr);
  // Records kept in memory, for TakePieces; nothing is written anywhere, and no header.
  RecordWriter(const RecordStyle& style, CalendarDate date, const HeldPrices* held = nullptr);
  const RecordStyle& style() const { return style_; }
  CalendarDate date() const { return date_; }
  const HeldPrices* held() const { return held_; }
  // Hands what was held back and written so far to the HeldPrices given (TakePieces and
  // Finish do so too).
  void CountHeld();
  void NoteWritten(std::string_view symbol);
  // A GnuCash record of a security that the symbol map files under a namespace of its own:
  // written so, and true; false for any other.
  bool WroteUnderItsNamespace(std::string_view ticker, std::string_view symbol, const Price& price);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Writes out what is buffered; true when every byte of every record was written. The file
  // stays open: its owner finishes it.
  bool Finish();
  // Forgets what is buffered, writing nothing more: for a conversion that failed.
  void Discard() { used_ = 0; }
  // True once a record has been written or buffered (a form's header line is none).
  bool HasRecords() const { return RecordBytes() > 0; }
  // The bytes of the records written or buffered so far.
  std::uint64_t RecordBytes() const { return written_ + used_ - headerLength_; }

  class CsvRun;
  // Starts a run of CSV records (below), when the writer's records are CSV records and no
  // prices are held; false for any other.
  bool StartCsvRun(CsvRun& run);

  // Records kept in memory, all of them, in order; the output is empty afterwards.
  RecordPieces TakePieces();
  // Appends records gathered by a writer in memory after those written so far: to the
  // file, or, for a writer in memory, to its own pieces. Gives back the pieces written to
  // the file, whose buffers a writer in memory can use again (Reuse).
  RecordPieces Write(RecordPieces pieces);
  // For a writer in memory: the full-size buffers among `spent` take the next records
  // before any new buffer is made, so that their pages are not given back and faulted in
  // again. `spent` is empty afterwards.
  void Reuse(RecordPieces& spent);

 private:
  friend void WritePriceRecord(RecordWriter& writer, std::string_view ticker, const Price& price,
                               bool roomAfterTicker);
  // To `file`, or in memory for HFILE_ERROR, starting with a buffer of `capacity` bytes.
  RecordWriter(HFILE file, const RecordStyle& style, CalendarDate date, const HeldPrices* held,
               size_t capacity);
  static constexpr size_t kBufferSize = size_t(1) << 20;
  // Records in memory start in a small buffer and take larger ones as they grow, so that
  // the records of a small block cost no megabyte.
  static constexpr size_t kFirstMemoryBuffer = size_t(4) << 10;
  void Flush();
  void Append(std::string_view text);
  void WriteRecordInParts(std::string_view symbol, const Price& price);

  HFILE file_;
  RecordStyle style_;
  CalendarDate date_;
  const HeldPrices* held_;
  std::uint64_t heldBack_ = 0, added_ = 0;        // with held_: records held back and written
  std::unordered_set<std::string> writtenNames_;  // with held_: the symbols written
  std::string lastWritten_;
  RecordLayout layout_;
  detail::RecordPart<16> head_, middle_;  // the layout's
  detail::RecordPart<64> tail_;
  size_t fixedLength_;  // bytes a record needs besides its symbol and price, the slack included
  std::string spelled_;
  bool inMemory_ = false;
  RecordPieces pieces_;                         // in memory: the filled buffers
  std::vector<std::unique_ptr<char[]>> spare_;  // in memory: buffers of kBufferSize to use again
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;  // of buffer_
  size_t used_ = 0;
  std::uint64_t written_ = 0;  // bytes handed on: to the file, or into pieces
  size_t headerLength_ = 0;
  bool failed_ = false;
};

// CSV records that a conversion loop writes one after another, each of a ticker of at most
// 32 characters followed by at least 32 readable bytes (a ticker in a source line:
// kSourceSlack). The run keeps the record's fixed parts and its place in the writer's
// buffer as its own, so that they stay in registers while the loop stores the records'
// bytes (a store of a character may change any object of the writer's, so the writer's
// own fields would be read again for every record). The writer's place is its own again
// after Pause, and the run's after Resume: a record written by WritePriceRecord goes
// between the two.
class RecordWriter::CsvRun {
 public:
  void Put(std::string_view ticker, const Price& price) {
    if (out_ > limit_) {
      Pause();
      writer_->Flush();
      Resume();
    }
    char* out = out_;
    std::memcpy(out, head_, 16);
    out += headLength_;
    std::memcpy(out, ticker.data(), 32);
    out += ticker.size();
    std::memcpy(out, middle_, 16);
    out += middleLength_;
    out = FormatPrice(price, out);
    std::memcpy(out, tail_, 32);
    out_ = out + tailLength_;
  }
  void Pause() { writer_->used_ = size_t(out_ - writer_->buffer_.get()); }
  void Resume() {
    out_ = writer_->buffer_.get() + writer_->used_;
    limit_ = writer_->buffer_.get() + writer_->capacity_ - kLongest;
  }

 private:
  friend class RecordWriter;
  // The most bytes a record takes: its fixed parts and their moves' room, a ticker's move
  // and the longest price.
  static constexpr size_t kLongest = 16 + 16 + 32 + 32 + kMaxPriceText;
  RecordWriter* writer_;
  char* out_;
  char* limit_;  // a record begun before it fits
  char head_[16], middle_[16], tail_[32];
  size_t headLength_, middleLength_, tailLength_;
};

inline bool RecordWriter::StartCsvRun(CsvRun& run) {
  if (style_.form != OutputForm::Csv || held_ || head_.whole.size() > 16 || middle_.whole.size() > 16 ||
      tail_.whole.size() > 32 || capacity_ < 2 * CsvRun::kLongest)
    return false;
  run.writer_ = this;
  std::memcpy(run.head_, head_.padded, 16);
  std::memcpy(run.middle_, middle_.padded, 16);
  std::memcpy(run.tail_, tail_.padded, 32);
  run.headLength_ = head_.whole.size();
  run.middleLength_ = middle_.whole.size();
  run.tailLength_ = tail_.whole.size();
  run.Resume();
  return true;
}

// Appends one record: in the CSV form "IBM", 100.5 and 3/5/1996 give
// "IBM",100.500,"3/5/96","   " CR LF. With `roomAfterTicker`, the ticker's first character
// is followed by at least 32 readable bytes (a ticker in a source line: kSourceSlack), so
// that a short ticker is copied with one fixed-size move.
inline void WritePriceRecord(RecordWriter& writer, std::string_view ticker, const Price& price,
                             bool roomAfterTicker = false);
inline void WritePriceRecord(RecordWriter& writer, std::string_view ticker, double price) {
  WritePriceRecord(writer, ticker, Price::Binary(price));
}

// A record is put together inline, since one is written per line.

[[gnu::always_inline]] inline void WritePriceRecord(RecordWriter& writer, std::string_view ticker,
                                                    const Price& price, bool roomAfterTicker) {
  // The CSV record takes every ticker as it is; the other forms spell some.
  const std::string_view symbol =
      writer.style_.form == OutputForm::Csv ? ticker : SymbolIn(writer.style_, ticker, writer.spelled_);
  if (writer.style_.symbols && writer.style_.form == OutputForm::GnuCash &&
      writer.WroteUnderItsNamespace(ticker, symbol, price))
    return;
  if (writer.held_) {
    if (writer.held_->Holds(symbol)) {
      ++writer.heldBack_;
      return;
    }
    ++writer.added_;
    if (writer.held_->noting() && symbol != writer.lastWritten_) writer.NoteWritten(symbol);
  }
  const size_t longest = writer.fixedLength_ + symbol.size() + kMaxPriceText;
  if (writer.capacity_ - writer.used_ < longest) {
    writer.Flush();
    if (writer.capacity_ - writer.used_ < longest) {  // longer than a whole buffer
      writer.WriteRecordInParts(symbol, price);
      return;
    }
  }
  char* out = writer.buffer_.get() + writer.used_;
  out = writer.head_.PutAt(out);
  if (roomAfterTicker && symbol.data() == ticker.data() && symbol.size() <= 32)
    std::memcpy(out, symbol.data(), 32);  // no branch on the ticker's length: the record has room
  else if (symbol.size() <= 32)
    detail::CopyShort(out, symbol.data(), symbol.size());
  else
    std::memcpy(out, symbol.data(), symbol.size());
  out += symbol.size();
  out = writer.middle_.PutAt(out);
  // The CSV record's three decimals of the binary value; the others' price as stated.
  // (An exact price, a decimal of at most three places, is written the same either way.)
  // The form first: it is the same for every record, where whether a price is exact is not.
  out = writer.style_.form == OutputForm::Csv || price.exact ? FormatPrice(price, out)
                                                             : FormatStatedFraction(price, out);
  out = writer.tail_.PutAt(out);
  writer.used_ = size_t(out - writer.buffer_.get());
}

}  // namespace engine
