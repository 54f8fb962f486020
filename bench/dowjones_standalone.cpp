// A one-thread Dow Jones converter that shares none of the converter's code: its own newline
// search, word, decimal and price scanners, and its own writing. It is the yardstick of what
// one CPU can do, and it writes the same CSV byte for byte (tests/engine/standalone_same.py
// checks that on the samples and on random files):
//   - the text ends at a Ctrl-Z; a carriage return and line feed are one newline, a lone
//     carriage return an ordinary character; a line of more than 123 characters before its
//     newline comes in pieces of 124, as the converter reads it;
//   - lines up to one holding "Issue" are passed; then each line is a word of at most 19
//     characters and a decimal number after it (a sign, digits with at most one point, an
//     exponent when a digit follows its letter), read as the nearest float;
//   - the record is "WORD",PRICE,"DATE","   " and a CR LF, the price as "%.3f" prints it.
// The source is mapped; each line's newline is found from where the line begins, 64 bytes a
// step with AVX2, and a common line (its word and number within its first 32 bytes, the
// number of at most five digits, three decimals and below 16384) is decided from bit masks
// of those bytes and its number copied digit for digit; any other number goes by strtof and
// "%.3f". Records go into a 128 KB buffer written out by write(); the CSV is a new file,
// flushed to the disk and renamed over the old one at the end, whose pages a process of its
// own frees, as the converter makes it.
//   dowjones_standalone DATE SOURCE CSV     (DATE as the CSV writes it, such as 1/15/96)
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kPiece = 124;      // the most characters of one line, its newline counted
constexpr size_t kLookahead = 126;  // what decides a line: a piece and a CR LF after it
constexpr size_t kMaxWord = 19;
constexpr size_t kBufferSize = size_t(1) << 17;
constexpr size_t kRoom = 400;  // the longest record: a word, 309 digits, the tail

inline bool Blank(unsigned char c) { return c == ' ' || unsigned(c - '\t') <= 4u; }
inline bool Digit(unsigned char c) { return unsigned(c - '0') <= 9u; }

struct Writer {
  int fd = -1;
  char* buffer = nullptr;
  size_t size = kBufferSize;
  size_t used = 0;
  bool failed = false;
  char tail[64] = {};  // read 32 bytes at a time
  size_t tailLength = 0;

  void Flush() {
    for (size_t done = 0; done < used && !failed;) {
      const ssize_t n = write(fd, buffer + done, used - done);
      if (n <= 0) {
        failed = true;
        break;
      }
      done += size_t(n);
    }
    used = 0;
  }
  char* Begin(const char* word, size_t length) {
    if (size - used < kRoom) Flush();
    char* out = buffer + used;
    out[0] = '"';
    std::memcpy(out + 1, word, length);
    out[1 + length] = '"';
    out[2 + length] = ',';
    return out + 3 + length;
  }
  void End(char* out) {
    std::memcpy(out, tail, tailLength);
    used = size_t(out + tailLength - buffer);
  }
};

// Writes "[-]I.DDD" for `thousandths`.
inline char* Thousandths(bool negative, std::uint32_t thousandths, char* out) {
  if (negative) *out++ = '-';
  std::uint32_t whole = thousandths / 1000;
  const std::uint32_t decimals = thousandths % 1000;
  char digits[8];
  int n = 0;
  do {
    digits[n++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole);
  while (n) *out++ = digits[--n];
  out[0] = '.';
  out[1] = char('0' + decimals / 100);
  out[2] = char('0' + decimals / 10 % 10);
  out[3] = char('0' + decimals % 10);
  return out + 4;
}

// The number at [p, end) after blanks, written at `out`; the end of what was written, or
// null when there is no number or its float is not finite.
char* Number(const char* p, const char* end, char* out) {
  while (p < end && Blank(*p)) ++p;
  const char* const start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The common form: up to five digits, a point and up to three decimals.
  std::uint32_t whole = 0, decimals = 0;
  const char* const integer = p;
  while (p < end && Digit(*p) && p - integer < 6) whole = whole * 10 + unsigned(*p++ - '0');
  const size_t integerDigits = size_t(p - integer);
  size_t fractionDigits = 0;
  bool pointSeen = false;
  if (p < end && *p == '.' && !(p < end && integerDigits == 6)) {
    pointSeen = true;
    const char* const fraction = ++p;
    while (p < end && Digit(*p) && p - fraction < 4) decimals = decimals * 10 + unsigned(*p++ - '0');
    fractionDigits = size_t(p - fraction);
  }
  const bool more = p < end && (Digit(*p) || *p == 'e' || *p == 'E' || (*p == '.' && !pointSeen));
  if (integerDigits + fractionDigits == 0) return nullptr;
  if (!more && integerDigits <= 5 && fractionDigits <= 3) {
    static constexpr std::uint32_t kScale[] = {1000, 100, 10, 1};
    const std::uint32_t thousandths = whole * 1000 + decimals * kScale[fractionDigits];
    if (thousandths < 16384000u) return Thousandths(negative, thousandths, out);
  }
  // Anything else: the whole number, by the C library.
  p = integer;
  size_t digits = 0;
  while (p < end && Digit(*p)) ++p, ++digits;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && Digit(*p)) ++p, ++digits;
  }
  if (digits == 0) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && Digit(*q)) {
      while (q < end && Digit(*q)) ++q;
      p = q;
    }
  }
  const std::string text(start, size_t(p - start));
  const float value = std::strtof(text.c_str(), nullptr);
  if (!std::isfinite(value)) return nullptr;
  return out + std::snprintf(out, kRoom - 40, "%.3f", double(value));
}

__attribute__((target("avx2"), always_inline)) inline std::uint32_t Bits(__m256i m) {
  return std::uint32_t(_mm256_movemask_epi8(m));
}
__attribute__((target("avx2"), always_inline)) inline std::uint32_t Bytes(__m256i v, char c) {
  return Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)));
}

struct Converter {
  Writer out;
  bool header = false;

  // One line or piece, without its newline.
  void Line(const char* p, const char* end) {
    if (!header) {
      header = memmem(p, size_t(end - p), "Issue", 5) != nullptr;
      return;
    }
    while (p < end && Blank(*p)) ++p;
    const char* const word = p;
    while (p < end && !Blank(*p)) ++p;
    const size_t length = size_t(p - word);
    if (length == 0 || length > kMaxWord) return;
    char* const at = out.Begin(word, length);
    if (char* written = Number(p, end, at)) out.End(written);
  }

  // The common line, decided from one vector load and no loop over its characters: the
  // word and the number within its first 32 bytes, the number of the common form. False
  // when the line is not of that shape (then FileLine decides it); `p` has at least 64
  // readable bytes.
  __attribute__((target("avx2,bmi,bmi2"), always_inline)) inline bool FastLine(const char* p,
                                                                               size_t characters) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // A byte c is in lo..lo+n when c - lo, unsigned, is at most n: min(c - lo, n) == c - lo.
    const __m256i control = _mm256_sub_epi8(v, _mm256_set1_epi8('\t'));  // '\t' to '\r'
    const __m256i fromZero = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    // (Without a branch: whether a line is shorter than 32 bytes is anybody's guess.)
    const std::uint32_t inLine =
        _bzhi_u32(~std::uint32_t(0), std::uint32_t(std::min<size_t>(characters, 32)));
    const std::uint32_t blank =
        Bits(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                             _mm256_cmpeq_epi8(_mm256_min_epu8(control, _mm256_set1_epi8(4)), control))) |
        ~inLine;
    const std::uint32_t digit =
        Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8(9)), fromZero)) & inLine;
    const std::uint32_t point = Bytes(v, '.') & inLine;

    const std::uint32_t lead = std::uint32_t(__builtin_ctz(~blank | 0x80000000u));
    const std::uint32_t afterWord = blank & (~std::uint32_t(0) << lead);
    if (blank == ~std::uint32_t(0)) return characters <= 32;  // a blank line: no record
    if (lead >= 31 || afterWord == 0) return false;
    const std::uint32_t wordEnd = std::uint32_t(__builtin_ctz(afterWord));
    const std::uint32_t length = wordEnd - lead;
    if (length > kMaxWord) return true;  // a word too long: no record
    const std::uint32_t notBlank = ~blank & (~std::uint32_t(0) << wordEnd);
    if (notBlank == 0) return characters <= 32;  // no number; or it lies past the 32 bytes
    const std::uint32_t numberAt = std::uint32_t(__builtin_ctz(notBlank));
    const char sign = p[numberAt];
    const std::uint32_t negative = sign == '-';
    const std::uint32_t from = numberAt + (negative | (sign == '+'));  // after the sign
    if (from >= 31) return false;
    const std::uint32_t run = (digit | point) >> from;
    const std::uint32_t stop = std::uint32_t(__builtin_ctz(~run));  // run < 2^31: a zero bit is there
    if (from + stop >= 32) return false;                            // the number may go on past the 32 bytes
    const std::uint32_t points = (point >> from) & ~(~std::uint32_t(0) << stop);
    if (points & (points - 1)) return false;  // a second point ends the number: rare
    const char after = p[from + stop];
    if (from + stop < characters && (after == 'e' || after == 'E')) return false;  // an exponent, perhaps
    // Where the point is, or the number's end without one; again without a branch.
    const std::uint32_t dot = std::min(_tzcnt_u32(points), stop);
    const std::uint32_t whole = dot, decimals = stop - dot - (points != 0);
    if (whole + decimals == 0) return true;  // no digit after the word ("unch"): no record
    if (whole > 5 || decimals > 3) return false;
    const char* const q = p + from;
    if (whole > 1 && q[0] == '0') return false;                       // leading zeros go
    if (whole == 5 && std::memcmp(q, "16384", 5) >= 0) return false;  // past the exact range

    if (out.size - out.used < kRoom) out.Flush();
    char* o = out.buffer + out.used;
    o[0] = '"';
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 1),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lead)));
    o += 1 + length;
    o[0] = '"';
    o[1] = ',';
    o[2] = '-';
    o += 2 + negative;
    std::uint64_t integer;
    std::memcpy(&integer, q, 8);
    if (whole == 0) integer = '0';
    std::memcpy(o, &integer, 8);
    o += whole + (whole == 0);
    std::uint32_t fraction;
    std::memcpy(&fraction, q + dot + 1, 4);
    const std::uint32_t kept = _bzhi_u32(~std::uint32_t(0), 8 * decimals);
    fraction = (fraction & kept) | (0x30303030u & ~kept);
    o[0] = '.';
    std::memcpy(o + 1, &fraction, 4);
    o += 4;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out.tail)));
    out.used = size_t(o + out.tailLength - out.buffer);
    return true;
  }

  // The line of the file from `start` to its newline at `newline` (or the text's end, with
  // `hasNewline` false), and the text's end, in pieces where it is long.
  void FileLine(const char* start, const char* newline, bool hasNewline, const char* textEnd) {
    for (;;) {
      const size_t before = size_t(newline - start);
      if (hasNewline && before < kLookahead) {
        const size_t characters = before > 0 && newline[-1] == '\r' ? before - 1 : before;
        if (characters + 1 <= kPiece) return Line(start, start + characters);
      }
      const size_t available = size_t(textEnd - start);
      if (!hasNewline && available <= kPiece) return Line(start, textEnd);
      Line(start, start + kPiece);
      start += kPiece;
      if (start >= textEnd) return;
    }
  }

  // The text where the processor has no AVX2: line by line, by the general rules.
  void PlainText(const char* text, size_t length) { Rest(text, text + length); }

  void Rest(const char* lineStart, const char* end) {
    while (lineStart < end) {
      const char* found = static_cast<const char*>(std::memchr(lineStart, '\n', size_t(end - lineStart)));
      FileLine(lineStart, found ? found : end, found != nullptr, end);
      if (!found) break;
      lineStart = found + 1;
    }
  }

  // Line after line, each found from where the last one ended: the first 32 bytes of a line
  // give its newline, and for a common line its word and number, from one load. The text
  // ends at a Ctrl-Z, looked for in the same loads.
  __attribute__((target("avx2,bmi,bmi2"))) void Text(const char* text, size_t length) {
    const char* end = text + length;
    const char* p = text;
    while (end - p >= 96) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
      const std::uint64_t newline64 = Bytes(v, '\n') | std::uint64_t(Bytes(v2, '\n')) << 32;
      const std::uint64_t ctrlZ64 = Bytes(v, 26) | std::uint64_t(Bytes(v2, 26)) << 32;
      if (newline64 && !(ctrlZ64 & ((newline64 & -newline64) - 1))) {
        const size_t at = size_t(__builtin_ctzll(newline64));
        const size_t characters = at - (at > 0 && p[at - 1] == '\r');
        if (!(header && FastLine(p, characters))) FileLine(p, p + at, true, end);
        p += at + 1;
        continue;
      }
      // A line past 64 bytes, or a Ctrl-Z in this one: 64 bytes a step.
      const char* q = p;
      std::uint64_t newline = newline64, ctrlZ = ctrlZ64;
      while (!newline && !ctrlZ && end - q >= 128) {
        q += 64;
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
        newline = Bytes(w, '\n') | std::uint64_t(Bytes(w2, '\n')) << 32;
        ctrlZ = Bytes(w, 26) | std::uint64_t(Bytes(w2, 26)) << 32;
      }
      if (ctrlZ & ((newline & -newline) - 1)) {  // before the newline, or with none
        end = q + __builtin_ctzll(ctrlZ);
        break;
      }
      if (!newline) break;
      const char* const found = q + __builtin_ctzll(newline);
      const size_t characters = size_t(found - p) - (found > p && found[-1] == '\r');
      if (!(header && characters < kPiece && FastLine(p, characters))) FileLine(p, found, true, end);
      p = found + 1;
    }
    if (const void* ctrlZ = std::memchr(p, 26, size_t(end - p))) end = static_cast<const char*>(ctrlZ);
    Rest(p, end);
  }
};

// Closes `fd` in a process that outlives this one and holds nothing else of it: it waits
// for the pipe's other end to close with this process's exit.
void CloseAfterExit(int fd) {
  int done[2];
  if (pipe(done) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    if (fork() != 0) _exit(0);
    close(done[1]);
    for (int other = 0; other < 1024; ++other)
      if (other != fd && other != done[0]) close(other);
    char c;
    while (read(done[0], &c, 1) < 0) {
    }
    close(fd);
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
  close(done[0]);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strlen(argv[1]) > 40) {
    std::fprintf(stderr, "usage: dowjones_standalone DATE SOURCE CSV\n");
    return 2;
  }
  const int source = open(argv[2], O_RDONLY);
  struct stat st;
  if (source < 0 || fstat(source, &st) != 0) return std::perror(argv[2]), 1;
  size_t length = size_t(st.st_size);
  const char* text = "";
  if (length) {
    void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, source, 0);
    if (map == MAP_FAILED) return std::perror("mmap"), 1;
    text = static_cast<const char*>(map);
  }
  const std::string csv = argv[3];
  const std::string temporary = csv + ".standalone-new";
  Converter converter;
  Writer& out = converter.out;
  out.fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out.fd < 0) return std::perror(temporary.c_str()), 1;
  static char buffer[kBufferSize];
  out.buffer = buffer;
  out.tailLength = size_t(std::snprintf(out.tail, sizeof out.tail, ",\"%s\",\"   \"\r\n", argv[1]));
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"))
    converter.Text(text, length);
  else if (const void* ctrlZ = std::memchr(text, 26, length))
    converter.PlainText(text, size_t(static_cast<const char*>(ctrlZ) - text));
  else
    converter.PlainText(text, length);
  out.Flush();
  // The CSV replaced stays open across the rename, and a process of its own lets go of it
  // last, so that freeing its pages is not this one's time (the converter does the same).
  const int replaced = open(csv.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (out.failed || fsync(out.fd) != 0 || close(out.fd) != 0 || rename(temporary.c_str(), csv.c_str()) != 0) {
    unlink(temporary.c_str());
    return std::perror(csv.c_str()), 1;
  }
  if (replaced >= 0) CloseAfterExit(replaced);
  return 0;
}
