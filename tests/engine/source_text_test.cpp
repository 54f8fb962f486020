// Reading DOS text in source lines of at most 124 characters.
#include "converter/engine/source_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::ReadSourceLine;
using engine::SourceLine;
using engine::SourceText;

template <engine::LineEnd End = engine::LineEnd::Newline>
std::vector<std::string> LinesOf(const ScratchDir& dir, const std::string& bytes) {
  dir.Write("source.txt", bytes);
  const HFILE file = _lopen("T:\\source.txt", OF_READ);
  EXPECT_NE(file, HFILE_ERROR);
  std::vector<std::string> lines;
  SourceText text(file);
  SourceLine line;
  while (ReadSourceLine<End>(text, line)) lines.emplace_back(line.text, line.length);
  EXPECT_FALSE(text.failed());
  _lclose(file);
  return lines;
}

// The rules one character at a time, to check the buffered reader against on large texts: a
// CR LF is one character that ends the line, the newline or, as the file has it, the
// carriage return; Ctrl-Z ends the text.
std::vector<std::string> ReferenceLines(const std::string& bytes, bool carriageReturnKept = false) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 26) break;
    const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    i += crlf;
    line += crlf && !carriageReturnKept ? '\n' : bytes[i - crlf];
    if (crlf || bytes[i] == '\n' || line.size() == 124) lines.push_back(line), line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(ReadSourceLine, DeliversDosTextInPieces) {
  const std::string x123(123, 'x'), x124(124, 'x'), x130(130, 'x');
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"abc\r\ndef\n", {"abc\n", "def\n"}},
      {"a\rb\n\r", {"a\rb\n", "\r"}},  // a lone CR is a character
      {"last line", {"last line"}},
      {"ab\x1a"
       "cd\n",
       {"ab"}},  // Ctrl-Z ends the text
      {"\x1a"
       "after",
       {}},
      {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {"\n\n", {"\n", "\n"}},
      {x123 + "\n", {x123 + "\n"}},
      {x123 + "\r\n", {x123 + "\n"}},
      {x124 + "\n", {x124, "\n"}},
      {x124 + "\r\n", {x124, "\n"}},
      {x130 + "\n", {x124, "xxxxxx\n"}},
      {std::string(250, 'y'), {std::string(124, 'y'), std::string(124, 'y'), "yy"}},
  };
  ScratchDir dir;
  for (const auto& c : cases) EXPECT_EQ(LinesOf(dir, c.bytes), c.lines) << c.bytes;
}

TEST(ReadSourceLine, MatchesTheRulesAcrossBufferBoundaries) {
  // Several megabytes of lines of every length, with CR LF pairs, lone CRs and NULs, so
  // that pairs and long lines fall on every side of the reader's buffer boundaries.
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < 5'000'000) {
    const int length = int(random() % 300);
    for (int i = 0; i < length; ++i) {
      const unsigned r = random() % 64;
      bytes += r == 0 ? '\r' : r == 1 ? '\0' : char('a' + r % 26);
    }
    bytes += random() % 3 ? "\r\n" : "\n";
  }
  bytes +=
      "tail\x1a"
      "never read\n";
  ScratchDir dir;
  EXPECT_EQ(LinesOf(dir, bytes), ReferenceLines(bytes));
  // The readers take the same lines with a CR LF's carriage return last.
  EXPECT_EQ(LinesOf<engine::LineEnd::AsInFile>(dir, bytes), ReferenceLines(bytes, true));
}

TEST(ReadSourceLine, ReportsAReadErrorAsFailure) {
  // Reading the process's own memory at offset 0 fails with an I/O error on every kernel.
  const HFILE file = _lopen("Z:\\proc\\self\\mem", OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  SourceText text(file);
  SourceLine line;
  EXPECT_FALSE(ReadSourceLine(text, line));
  EXPECT_TRUE(text.failed());
  _lclose(file);
}

}  // namespace
