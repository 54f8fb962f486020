// DOS text through one large buffer: refilling it; see source_text.h for the rest.
#include "converter/engine/source_text.h"

#include <cstring>

#include "platform/kernel/file.h"

namespace engine {
namespace {

constexpr size_t kBufferSize = size_t(1) << 20;
constexpr size_t kSlack = 16;  // room for the newline search's last vector

}  // namespace

SourceText::SourceText(HFILE file) : file_(file), buffer_(new char[kBufferSize + kSlack]) {}

void SourceText::Fill() {
  // Keep the undelivered tail (shorter than the lookahead) and read behind it.
  const size_t tail = end_ - begin_;
  std::memmove(buffer_.get(), buffer_.get() + begin_, tail);
  begin_ = 0;
  end_ = tail;
  while (!exhausted_ && end_ - begin_ < kSourceLineLookahead) {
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
  // What the newline search may load past the characters read is defined, if never used.
  std::memset(buffer_.get() + end_, 0, kSlack);
}

}  // namespace engine
