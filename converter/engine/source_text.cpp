// DOS text through one large buffer; see source_text.h.
#include "converter/engine/source_text.h"

#include <cstring>

#include "platform/kernel/file.h"

namespace engine {
namespace {

constexpr size_t kBufferSize = size_t(1) << 20;
// The bytes that decide one line: 124 characters, and a carriage return and line feed
// after them, since a newline right after the 124th character still ends the next piece.
constexpr size_t kLookahead = kSourceLineLimit + 2;

}  // namespace

SourceText::SourceText(HFILE file) : file_(file), buffer_(new char[kBufferSize]) {}

void SourceText::Fill() {
  // Keep the undelivered tail (shorter than the lookahead) and read behind it.
  const size_t tail = end_ - begin_;
  std::memmove(buffer_.get(), buffer_.get() + begin_, tail);
  begin_ = 0;
  end_ = tail;
  while (!exhausted_ && end_ - begin_ < kLookahead) {
    const UINT got = _lread(file_, buffer_.get() + end_, UINT(kBufferSize - end_));
    if (got == UINT(HFILE_ERROR)) {
      failed_ = exhausted_ = true;
      break;
    }
    if (got == 0) {
      exhausted_ = true;
      break;
    }
    if (const void* ctrlZ = std::memchr(buffer_.get() + end_, 26, got)) {
      end_ = size_t(static_cast<const char*>(ctrlZ) - buffer_.get());
      exhausted_ = true;
      break;
    }
    end_ += got;
  }
}

bool ReadSourceLine(SourceText& source, SourceLine& line) {
  if (source.end_ - source.begin_ < kLookahead && !source.exhausted_) source.Fill();
  const size_t available = source.end_ - source.begin_;
  if (available == 0) return false;

  char* const start = source.buffer_.get() + source.begin_;
  const size_t window = available < kLookahead ? available : kLookahead;
  if (char* newline = static_cast<char*>(std::memchr(start, '\n', window))) {
    size_t characters = size_t(newline - start);  // before the newline
    const bool crlf = characters > 0 && newline[-1] == '\r';
    if (crlf) --characters;
    if (characters + 1 <= kSourceLineLimit) {
      start[characters] = '\n';  // the carriage return and line feed become one newline
      line = {start, characters + 1};
      source.begin_ += size_t(newline - start) + 1;
      return true;
    }
  }
  // No newline within the limit: a piece of 124 characters, or the last line of the text.
  const size_t piece = available < kSourceLineLimit ? available : kSourceLineLimit;
  line = {start, piece};
  source.begin_ += piece;
  return true;
}

}  // namespace engine
