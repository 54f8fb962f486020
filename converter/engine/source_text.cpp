// DOS text through one large buffer: refilling it; see source_text.h for the rest.
#include "converter/engine/source_text.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/file.h"

namespace engine {
namespace {

constexpr size_t kBufferSize = size_t(1) << 20;

}  // namespace

SourceText::SourceText(HFILE file)
    : file_(file),
      fileSize_(win16::FileSize(file)),
      ownBuffer_(new char[kBufferSize + kSourceSlack]),
      buffer_(ownBuffer_.get()) {}

SourceText::SourceText(char* text, size_t length) : buffer_(text), end_(length), exhausted_(true) {
  std::memset(buffer_ + end_, 0, kSourceSlack);
}

// Reads what the file has, up to `capacity` characters and up to a Ctrl-Z, and gives the
// count; at the end of the text, or on a failure, the text is exhausted.
size_t SourceText::ReadFile(char* into, size_t capacity) {
  if (exhausted_ || capacity == 0) return 0;
  const UINT got = _lread(file_, into, UINT(capacity));
  if (got == UINT(HFILE_ERROR)) {
    failed_ = exhausted_ = true;
    return 0;
  }
  if (got == 0) {
    exhausted_ = true;
    return 0;
  }
  fileRead_ += got;
  if (const void* ctrlZ = std::memchr(into, 26, got)) {
    exhausted_ = true;
    return size_t(static_cast<const char*>(ctrlZ) - into);
  }
  return got;
}

void SourceText::Fill() {
  // Keep the undelivered tail (shorter than the lookahead) and read behind it.
  const size_t tail = end_ - begin_;
  std::memmove(buffer_, buffer_ + begin_, tail);
  begin_ = 0;
  end_ = tail;
  while (!exhausted_ && end_ - begin_ < kSourceLineLookahead)
    end_ += ReadFile(buffer_ + end_, kBufferSize - end_);
  // What the newline search may load past the characters read is defined, if never used.
  std::memset(buffer_ + end_, 0, kSourceSlack);
}

size_t SourceText::TakeCharacters(char* into, size_t capacity) {
  const size_t buffered = std::min(end_ - begin_, capacity);
  std::memcpy(into, buffer_ + begin_, buffered);
  begin_ += buffered;
  size_t taken = buffered;
  while (taken < capacity && !exhausted_) taken += ReadFile(into + taken, capacity - taken);
  return taken;
}

bool LineBlocks::Next(LineBlock& block) {
  // A buffer is used again whenever it has room for the carried beginning of a line and a
  // line after it, so that its pages stay; it then takes that many fewer new characters.
  if (!block.text || block.capacity < carry_.size() + std::min(size_, kSourceLineLookahead)) {
    block.capacity = carry_.size() + size_;
    block.text.reset(new char[block.capacity + kSourceSlack]);
  }
  char* text = block.text.get();
  if (!carry_.empty()) std::memcpy(text, carry_.data(), carry_.size());
  size_t length = carry_.size();
  carry_.clear();
  for (;;) {
    length += source_.TakeCharacters(text + length, block.capacity - length);
    if (length < block.capacity) break;  // the text has ended: all of it is in the block
    size_t end = 0;
    if (const void* found = memrchr(text, '\n', length)) {
      end = size_t(static_cast<const char*>(found) - text) + 1;
    } else if (length >= kSourceLineLookahead) {
      // No newline at all: the line goes on in pieces of 124 characters, each decided by
      // the 126 characters from its start, so the block may end after the last piece whose
      // 126 characters it holds. However long the line, no block grows for it.
      end = ((length - kSourceLineLookahead) / kSourceLineLimit + 1) * kSourceLineLimit;
    }
    if (end) {
      carry_.assign(text + end, text + length);
      length = end;
      break;
    }
    // A block too small to decide even one piece: make room and read on.
    std::unique_ptr<char[]> larger(new char[2 * block.capacity + kSourceSlack]);
    std::memcpy(larger.get(), text, length);
    block.text = std::move(larger);
    block.capacity *= 2;
    text = block.text.get();
  }
  block.length = length;
  return length > 0;
}

}  // namespace engine
