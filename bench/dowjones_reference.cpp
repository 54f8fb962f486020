// A hand-tuned converter of Dow Jones price files on one thread, to measure the converter's
// one-thread path against: it writes the same CSV byte for byte, as directly as this machine
// allows. The source is mapped, never copied; newlines are found 64 bytes at a time with AVX2
// masks; lines are handed to the engine's own scanners (the same word, decimal and price
// rules) in place; records go into one reused 1 MB buffer written out with write(); the CSV
// is a new file renamed over the old one at the end, as the converter writes it. What it
// leaves out: the settings file, the DOS paths, the reader interface, the block pipeline.
//   dowjones_reference DATE SOURCE CSV     (DATE as the CSV writes it, such as 1/15/96)
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "converter/engine/number_scan.h"
#include "converter/engine/price_format.h"

namespace {

constexpr size_t kLineLimit = 124;  // the most characters of one line, its newline counted
constexpr size_t kMaxTicker = 19;
constexpr size_t kBufferSize = size_t(1) << 20;

struct Output {
  int fd = -1;
  char* buffer = nullptr;
  size_t used = 0;
  bool failed = false;
  std::string tail;  // ,"DATE","   " CR LF

  void Flush() {
    for (size_t done = 0; done < used && !failed;) {
      const ssize_t n = write(fd, buffer + done, used - done);
      if (n <= 0) failed = true;
      done += size_t(n);
    }
    used = 0;
  }

  void Record(const char* ticker, size_t length, const engine::Price& price) {
    if (kBufferSize - used < 64 + engine::kMaxPriceText) Flush();
    char* out = buffer + used;
    *out++ = '"';
    std::memcpy(out, ticker, length);  // at most 19 bytes
    out += length;
    *out++ = '"';
    *out++ = ',';
    out = engine::FormatPrice(price, out);
    std::memcpy(out, tail.data(), tail.size());
    used = size_t(out + tail.size() - buffer);
  }
};

// One line or piece of a line, without its newline: a table line's word and number.
inline void TakeLine(const char* text, const char* end, bool& headerSeen, Output& out) {
  if (!headerSeen) {
    headerSeen = memmem(text, size_t(end - text), "Issue", 5) != nullptr;
    return;
  }
  const engine::WordScan word = engine::ScanWord(text, end);
  if (!word.matched || size_t(word.end - word.begin) > kMaxTicker) return;
  const engine::DecimalText number = engine::ScanDecimalText(word.end, end);
  engine::Price price;
  if (!number.matched || !engine::PriceFromDecimal<float>(number, price)) return;
  out.Record(word.begin, size_t(word.end - word.begin), price);
}

// A line of the file from `start` to its newline at `newline` (or the text's end): a line
// longer than the limit is taken in pieces of 124 characters, as the converter takes it.
inline void TakeFileLine(const char* start, const char* newline, bool hasNewline, bool& headerSeen,
                         Output& out) {
  size_t characters = size_t(newline - start);
  const bool crlf = hasNewline && characters > 0 && newline[-1] == '\r';
  if (crlf) --characters;
  if (characters + (hasNewline ? 1 : 0) <= kLineLimit)
    return TakeLine(start, start + characters, headerSeen, out);
  // The rare long line: pieces of 124 characters; the last piece is decided as a line of
  // its own (its carriage return and line feed one newline when they fit).
  const char* const lineEnd = hasNewline ? newline + 1 : newline;
  while (start < lineEnd) {
    const size_t rest = size_t(lineEnd - start);  // the newline counted
    size_t content = hasNewline ? rest - 1 : rest;
    if (hasNewline && content > 0 && start[content - 1] == '\r') --content;
    if (hasNewline && content + 1 <= kLineLimit && rest <= kLineLimit + 2) {
      return TakeLine(start, start + content, headerSeen, out);
    }
    const size_t piece = rest < kLineLimit ? rest : kLineLimit;
    TakeLine(start, start + piece, headerSeen, out);
    start += piece;
  }
}

__attribute__((target("avx2"))) void ConvertAvx2(const char* text, size_t length, bool& headerSeen,
                                                 Output& out) {
  const __m256i newline = _mm256_set1_epi8('\n');
  const char* lineStart = text;
  size_t at = 0;
  for (; at + 64 <= length; at += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + 32));
    std::uint64_t mask = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, newline))) |
                         std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, newline))))
                             << 32;
    while (mask) {
      const char* const found = text + at + size_t(__builtin_ctzll(mask));
      TakeFileLine(lineStart, found, true, headerSeen, out);
      lineStart = found + 1;
      mask &= mask - 1;
    }
  }
  for (const char* end = text + length; lineStart < end;) {
    const char* found = static_cast<const char*>(std::memchr(lineStart, '\n', size_t(end - lineStart)));
    TakeFileLine(lineStart, found ? found : end, found != nullptr, headerSeen, out);
    if (!found) break;
    lineStart = found + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dowjones_reference DATE SOURCE CSV\n");
    return 2;
  }
  const int source = open(argv[2], O_RDONLY);
  struct stat st;
  if (source < 0 || fstat(source, &st) != 0) return std::perror(argv[2]), 1;
  size_t length = size_t(st.st_size);
  const char* text = "";
  if (length) {
    void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, source, 0);
    if (map == MAP_FAILED) return std::perror("mmap"), 1;
    madvise(map, length, MADV_SEQUENTIAL);
    text = static_cast<const char*>(map);
    if (const void* ctrlZ = std::memchr(text, 26, length))
      length = size_t(static_cast<const char*>(ctrlZ) - text);
  }
  const std::string csv = argv[3];
  const std::string temporary = csv + ".reference-new";
  Output out;
  out.fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out.fd < 0) return std::perror(temporary.c_str()), 1;
  out.buffer = new char[kBufferSize];
  out.tail = std::string(",\"") + argv[1] + "\",\"   \"\r\n";
  bool headerSeen = false;
  ConvertAvx2(text, length, headerSeen, out);
  out.Flush();
  if (out.failed || close(out.fd) != 0 || rename(temporary.c_str(), csv.c_str()) != 0) {
    unlink(temporary.c_str());
    return std::perror(csv.c_str()), 1;
  }
  return 0;
}
