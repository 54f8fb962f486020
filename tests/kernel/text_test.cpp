// The layer's ASCII classifiers, trims and cut at spaces, on the bytes that tell them apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/text.h"

namespace {

TEST(Text, ClassifiesAsciiBytesOnly) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = char(byte);
    EXPECT_EQ(win16::IsAsciiDigit(c), byte >= '0' && byte <= '9') << byte;
    EXPECT_EQ(win16::IsAsciiCapital(c), byte >= 'A' && byte <= 'Z') << byte;
    EXPECT_EQ(win16::IsBlank(c), byte == ' ' || byte == '\t') << byte;
    EXPECT_EQ(win16::IsControlCharacter(c), byte < 0x20 || byte == 0x7F) << byte;  // not 0x80..0x9F: UTF-8
  }
  EXPECT_TRUE(win16::HasControlCharacter("NY\tSE"));
  EXPECT_FALSE(win16::HasControlCharacter("B\xC3\xB6rse"));
}

TEST(Text, TrimsBlanksAndCutsAtSpaces) {
  EXPECT_EQ(win16::TrimBlanks(" \t a b\t "), "a b");
  EXPECT_EQ(win16::TrimBlanks(" \t"), "");
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"aol 1 15 96 c:\\waol\\prices.txt", {"aol", "1", "15", "96", "c:\\waol\\prices.txt"}},
      {"  two   spaces  ", {"two", "spaces"}},
      {"a\tb c", {"a\tb", "c"}},  // a tab is part of a word, as in a program's argument
      {"   ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(win16::SplitAtSpaces(c.text), c.words) << c.text;
}

}  // namespace
