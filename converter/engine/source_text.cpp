// DOS text through one large buffer: refilling it; see source_text.h for the rest.
#include "converter/engine/source_text.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/file.h"

namespace engine {
namespace {

// Small enough that the characters just read are still in the processor's cache when the
// lines are read from them (a megabyte took a few hundredths longer on one CPU); large
// files go through LineBlocks' blocks instead.
constexpr size_t kBufferSize = size_t(128) << 10;

}  // namespace

SourceText::SourceText(HFILE file)
    : file_(file),
      fileSize_(win16::FileSize(file)),
      ownBuffer_(new char[kBufferSize + kSourceSlack]),
      buffer_(ownBuffer_.get()) {}

SourceText::SourceText(char* text, size_t length) : buffer_(text), exhausted_(true) {
  SetEnd(length);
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
  size_t end = tail;
  while (!exhausted_ && end < kSourceLineLookahead) end += ReadFile(buffer_ + end, kBufferSize - end);
  SetEnd(end);
  // What the newline search may load past the characters read is defined, if never used.
  std::memset(buffer_ + end_, 0, kSourceSlack);
}

LineBlocks::LineBlocks(SourceText& source, size_t size) : source_(source), size_(size < 1 ? 1 : size) {
  // Where the undelivered characters came from: the buffer holds the file's characters up to
  // where it has been read, so the rest begins that many characters before.
  if (source.exhausted_) {  // all that is left is in the buffer
    memory_ = source.buffer_ + source.begin_;
    end_ = source.end_ - source.begin_;
  } else {
    file_ = source.file_;
    fileStart_ = source.fileRead_ - (source.end_ - source.begin_);
  }
  source.begin_ = source.end_;
  source.exhausted_ = true;
}

long long LineBlocks::ReadAt(std::uint64_t offset, char* into, size_t count) const {
  if (memory_) {
    const size_t n = offset >= end_ ? 0 : size_t(std::min<std::uint64_t>(count, end_ - offset));
    std::memcpy(into, memory_ + offset, n);
    return static_cast<long long>(n);
  }
  return win16::ReadFileAt(file_, fileStart_ + offset, into, count);
}

bool LineBlocks::Next(std::uint64_t& offset, size_t& length) {
  const std::uint64_t start = next_;
  if (start >= end_) return false;
  // The block ends after the last newline before `limit`; the characters before the limit
  // are looked at from the end, a window at a time, until a newline is found.
  std::uint64_t limit = start + size_;
  char window[4096];
  for (;;) {
    std::uint64_t boundary = 0;
    for (std::uint64_t to = limit; to > start && !boundary;) {
      const std::uint64_t from = to - std::min<std::uint64_t>(sizeof window, to - start);
      const long long got = ReadAt(from, window, size_t(to - from));
      if (got < 0) {
        source_.SetFailed();
        return false;
      }
      if (std::uint64_t(got) < to - from) {  // the text ends before the limit
        if (got == 0 && from > start) {      // further back than this window
          limit = to = from;
          continue;
        }
        end_ = from + std::uint64_t(got);  // the rest is one block
        if (end_ <= start) return false;
        offset = start, length = size_t(end_ - start), next_ = end_;
        return true;
      }
      if (const void* found = memrchr(window, '\n', size_t(got)))
        boundary = from + std::uint64_t(static_cast<const char*>(found) - window) + 1;
      to = from;
    }
    const std::uint64_t characters = limit - start;
    // No newline at all: the line goes on in pieces of 124 characters, each decided by the
    // 126 characters from its start, so the block may end after the last piece whose 126
    // characters it holds. However long the line, no block grows for it.
    if (!boundary && characters >= kSourceLineLookahead)
      boundary = start + ((characters - kSourceLineLookahead) / kSourceLineLimit + 1) * kSourceLineLimit;
    if (boundary) {
      offset = start, length = size_t(boundary - start), next_ = boundary;
      return true;
    }
    limit = start + kSourceLineLookahead;  // a block too small to decide even one piece
  }
}

bool LineBlocks::Read(std::uint64_t offset, size_t length, LineBlock& block, bool& ended) const {
  if (!block.text || block.capacity < length) {
    block.capacity = std::max(length, size_);
    block.text.reset(new char[block.capacity + kSourceSlack]);
  }
  char* const text = block.text.get();
  const long long got = ReadAt(offset, text, length);
  if (got < 0) return false;
  ended = std::uint64_t(got) < length;  // a file that has grown shorter since it was cut
  block.length = size_t(got);
  if (!memory_) {
    if (const void* ctrlZ = std::memchr(text, 26, block.length)) {
      block.length = size_t(static_cast<const char*>(ctrlZ) - text);
      ended = true;
    }
  }
  // What the newline search may load past the characters is defined, if never used.
  std::memset(text + block.length, 0, kSourceSlack);
  return true;
}

bool LineBlocks::Next(LineBlock& block) {
  std::uint64_t offset;
  size_t length;
  if (ended_ || !Next(offset, length)) return false;
  if (!Read(offset, length, block, ended_)) {
    source_.SetFailed();
    return false;
  }
  return block.length > 0;
}

}  // namespace engine
