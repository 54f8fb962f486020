// Reading a price file as DOS text, one source line at a time.
//
// Carriage return and line feed together are one newline, a lone carriage return is an
// ordinary character, and Ctrl-Z (26) ends the text. A line is delivered with its newline,
// but never more than 124 characters at a time: a longer line of the file comes as several
// pieces, each examined by the readers as a line of its own. The text is read through one
// large buffer, and a line is handed out in place, so nothing is copied or allocated per line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "converter/engine/vectors.h"
#include "platform/kernel/wintypes.h"

namespace engine {

// Room that a buffer of source characters keeps after its last character, for the newline
// search's last vector and for a reader that looks at a line's first 64 bytes at once.
inline constexpr size_t kSourceSlack = 64;

// The most characters one source line holds, its newline counted.
inline constexpr size_t kSourceLineLimit = 124;
// The bytes that decide one line: 124 characters, and a carriage return and line feed
// after them, since a newline right after the 124th character still ends the next piece.
inline constexpr size_t kSourceLineLookahead = kSourceLineLimit + 2;

// One source line: `text[length - 1]` is '\n' when the line of the file ended within it,
// and no other character of the line is a newline. The characters live in the source's
// buffer until the next ReadSourceLine, and a reader may change them in place.
struct SourceLine {
  char* text;
  size_t length;
};

// How a line's end is handed out: its carriage return and line feed as one '\n' (written
// over the carriage return), or, for a reader to which both are only white space, as the
// file has it, its last character the carriage return (or the line feed where there is no
// carriage return), the length the same. The second writes nothing into the line, which
// spares a reader that loads the line's first bytes at once the wait for that write.
enum class LineEnd { Newline, AsInFile };

class SourceText;
// The next source line, or false at the end of the text (also after a read error); the
// newline looked for with the vectors V (vectors.h).
template <LineEnd End = LineEnd::Newline, Vectors V = Vectors::Sse2>
inline bool ReadSourceLine(SourceText& source, SourceLine& line);

class SourceText {
 public:
  explicit SourceText(HFILE file);
  // The whole text already in memory: `length` characters at `text`, followed by
  // kSourceSlack bytes of room, all owned by the caller. Ctrl-Z has no meaning here.
  SourceText(char* text, size_t length);
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;

  // True once a read of the file has failed; the text then ends where the failure was.
  bool failed() const { return failed_; }

  // True when at least `characters` characters have not been delivered yet, by the file's
  // size where it is known (a Ctrl-Z may end the text sooner), else when the buffer holds
  // fewer and the file has more.
  bool HasAtLeast(size_t characters) const {
    if (end_ - begin_ >= characters) return true;
    if (exhausted_) return false;
    return fileSize_ < 0 || std::uint64_t(fileSize_) - std::min(fileRead_, std::uint64_t(fileSize_)) >=
                                characters - (end_ - begin_);
  }

  // Marks the text as failed, for a reader of its rest elsewhere (LineBlocks) that met a
  // read error.
  void SetFailed() { failed_ = exhausted_ = true; }

 private:
  friend class LineBlocks;
  template <LineEnd End, Vectors V>
  friend bool ReadSourceLine(SourceText& source, SourceLine& line);
  void Fill();
  size_t ReadFile(char* into, size_t capacity);

  HFILE file_ = HFILE_ERROR;    // a file opened afresh: its text begins at its start
  std::int64_t fileSize_ = -1;  // the file's size when the text began, -1 when unknown
  std::uint64_t fileRead_ = 0;  // characters read from the file so far
  std::unique_ptr<char[]> ownBuffer_;
  char* buffer_;
  size_t begin_ = 0;  // first character not yet delivered
  size_t end_ = 0;    // end of the characters read
  // A line from before it has its whole lookahead in the buffer: it is delivered with no
  // refill and no check of how many characters are left (SetEnd keeps it).
  size_t steady_ = 0;
  void SetEnd(size_t end) {
    end_ = end;
    steady_ = end >= kSourceLineLookahead ? end - kSourceLineLookahead + 1 : 0;
  }
  bool exhausted_ = false;  // no more characters will come: end of file, Ctrl-Z or a failure
  bool failed_ = false;
};

// Some source lines in a buffer of their own: the block begins where a line or one of its
// pieces begins, and ends after a newline, after a piece, or where the text ends.
struct LineBlock {
  std::unique_ptr<char[]> text;  // `length` characters, then kSourceSlack bytes of room
  size_t length = 0;
  size_t capacity = 0;  // characters that `text` has room for, the slack not counted
};

// Cuts the rest of a source text into blocks of about `size` characters each (at least the
// 126 characters that decide a line). A block ends after a newline, since a line always
// begins there, or, in a line longer than the block, after one of its 124-character pieces;
// so reading a block line by line delivers exactly the lines, and pieces of lines, that
// reading the text itself would have delivered.
//
// Cutting costs a newline search near each block's end and nothing more: the rest of the
// text is taken over from the source, and where it lies in the file, each block's
// characters are read from the file only by Read, which several threads may call at once
// for blocks of their own. A Ctrl-Z ends a file's text: the block it lies in is the last.
class LineBlocks {
 public:
  // Takes over the undelivered rest of `source`, which counts as delivered afterwards; a read
  // error met here or by Read marks `source` as failed.
  LineBlocks(SourceText& source, size_t size);

  // Where the next block lies: `length` characters from `offset` of the text's rest, or
  // false at the end of the text.
  bool Next(std::uint64_t& offset, size_t& length);
  // A block's characters, put into `block`, whose buffer is used again when large enough;
  // `ended` is true when the text ends within it (a Ctrl-Z, or a file grown shorter), so that
  // later blocks are no part of it. False on a read error.
  bool Read(std::uint64_t offset, size_t length, LineBlock& block, bool& ended) const;
  // Both in turn: the next block, or false at the end of the text or after a read error.
  bool Next(LineBlock& block);

 private:
  // Up to `count` characters of the rest from `offset` into `into`; how many (fewer at the end
  // of the text), or -1 on a read error.
  long long ReadAt(std::uint64_t offset, char* into, size_t count) const;

  SourceText& source_;
  size_t size_;
  HFILE file_ = HFILE_ERROR;        // where the rest lies, from fileStart_, when not in memory
  std::uint64_t fileStart_ = 0;     // the file's offset of the rest's first character
  const char* memory_ = nullptr;    // where the rest lies when all of it is in memory
  std::uint64_t end_ = UINT64_MAX;  // the rest's end, once known
  std::uint64_t next_ = 0;          // the next block's offset
  bool ended_ = false;              // for Next(LineBlock&): a block has ended the text
};

// ---------------------------------------------------------------------------------------
// Implementation details: the per-line part is inline, since it runs once for every line.

namespace detail {
// The first newline of the `window` characters at `start`, or null. The buffer has room for
// 64 bytes after its last byte, so the search may load past the characters read; what it
// finds there is ignored. 64 bytes a step, so that whether a line is longer than 16 or 32
// characters, which is anybody's guess, is no branch.
#if defined(PRICEMILL_AVX2)
[[PRICEMILL_AVX2]] inline const char* FindNewlineAvx2(const char* start, size_t window) {
  const __m256i newline = _mm256_set1_epi8('\n');
  for (size_t at = 0; at < window; at += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + at + 32));
    const std::uint64_t found =
        unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline))) |
        std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)))) << 32;
    if (found) {
      const size_t first = at + size_t(__builtin_ctzll(found));
      return first < window ? start + first : nullptr;
    }
  }
  return nullptr;
}
#endif

template <Vectors V>
inline const char* FindNewline(const char* start, size_t window) {
#if defined(PRICEMILL_AVX2)
  if constexpr (V == Vectors::Avx2) return FindNewlineAvx2(start, window);
#endif
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  const auto hits = [&](size_t at) {
    return unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at)), newline)));
  };
  for (size_t at = 0; at < window; at += 64) {
    const std::uint64_t found = hits(at) | std::uint64_t(hits(at + 16)) << 16 |
                                std::uint64_t(hits(at + 32)) << 32 | std::uint64_t(hits(at + 48)) << 48;
    if (found) {
      const size_t first = at + size_t(__builtin_ctzll(found));
      return first < window ? start + first : nullptr;
    }
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(start, '\n', window));
#endif
}
}  // namespace detail

template <LineEnd End, Vectors V>
inline bool ReadSourceLine(SourceText& source, SourceLine& line) {
  size_t window = kSourceLineLookahead;
  if (source.begin_ >= source.steady_) [[unlikely]] {  // fewer characters than that are left
    if (!source.exhausted_) source.Fill();
    const size_t available = source.end_ - source.begin_;
    if (available == 0) return false;
    window = available < kSourceLineLookahead ? available : kSourceLineLookahead;
  }
  char* const start = source.buffer_ + source.begin_;
  if (const char* newline = detail::FindNewline<V>(start, window)) {
    size_t characters = size_t(newline - start);  // before the newline
    if (characters > 0 && newline[-1] == '\r') --characters;
    if (characters + 1 <= kSourceLineLimit) {
      if constexpr (End == LineEnd::Newline) start[characters] = '\n';  // CR LF become one newline
      line = {start, characters + 1};
      source.begin_ += size_t(newline - start) + 1;
      return true;
    }
  }
  // No newline within the limit: a piece of 124 characters, or the last line of the text.
  const size_t piece = window < kSourceLineLimit ? window : kSourceLineLimit;
  line = {start, piece};
  source.begin_ += piece;
  return true;
}

}  // namespace engine
