// Help topics by keyword, in the help file that ships with the converter.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/help/help.h"

namespace {

// Reads the shipped help file whole and looks keywords up in it, checking the anchor found and
// that part of a keyword or an unclosed comment finds nothing.
TEST(Help, TheConverterHelpFileAnswersEveryFormatsKeyword) {
  std::ifstream in(HELP_FILE, std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(html.empty());
  const struct {
    const char* key;
    const char* anchor;
  } cases[] = {
      {"America Online", "aol"},    {"compuserve", "compuserve"}, {"Dow Jones", "dowjones"},
      {"COMPUSERVE", "compuserve"}, {" dow jones ", "dowjones"},  {"command line", "commandline"},
  };
  for (const auto& c : cases) {
    std::string anchor;
    EXPECT_TRUE(win16::FindHelpTopic(html, c.key, anchor)) << c.key;
    EXPECT_EQ(anchor, c.anchor) << c.key;
  }
  std::string anchor;
  EXPECT_FALSE(win16::FindHelpTopic(html, "America", anchor)) << "a whole keyword, not a part";
  EXPECT_FALSE(win16::FindHelpTopic("<!-- keywords: x", "x", anchor)) << "an unclosed comment";
}

}  // namespace
