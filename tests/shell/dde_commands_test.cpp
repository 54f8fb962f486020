// Program Manager's command text: what the server reads out of it, and what the client's
// quoting gives back exactly.
#include "platform/shell/dde_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DdeCommands, ReadArgumentsAsProgramManagerDoes) {
  using Args = std::vector<std::string>;
  const struct {
    const char* text;
    Args arguments;
  } cases[] = {
      {"c:\\prcmil\\prcmil.exe,Pricemill 1.6", {"c:\\prcmil\\prcmil.exe", "Pricemill 1.6"}},
      {"  a  ,  b c  ", {"a", "b c"}},  // blanks before and after each comma are trimmed
      {"\"c:\\prices (old)\\prcmil.exe\",Read Me", {"c:\\prices (old)\\prcmil.exe", "Read Me"}},
      {"\"a, \"\"b\"\"\" , c", {"a, \"b\"", "c"}},
      {"\"  kept  \"", {"  kept  "}},
      {"\"unclosed", {}},
      {"\"x\"y", {}},  // text after a closing quote
  };
  for (const auto& c : cases) EXPECT_EQ(win16::ParseDdeArguments(c.text), c.arguments) << c.text;

  std::vector<win16::DdeCommand> commands;
  EXPECT_TRUE(
      win16::ParseDdeCommands("[ CreateGroup (Pricemill)][AddItem(\"c:\\p (1)\\x.exe\",X)]", commands));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].name, "CreateGroup");
  EXPECT_EQ(commands[1].arguments, (Args{"c:\\p (1)\\x.exe", "X"}));
  commands.clear();
  EXPECT_FALSE(win16::ParseDdeCommands("[CreateGroup(Pricemill)][AddItem(x", commands));
  EXPECT_EQ(commands.size(), 1u) << "those before the break";
}

TEST(DdeCommands, AQuotedArgumentReadsBackExactly) {
  for (const std::string text :
       {"c:\\prcmil", "c:\\prices (old)", "my prices, 1996", " blank", "a\"b", "[x]", ""}) {
    const std::vector<std::string> read = win16::ParseDdeArguments(win16::QuoteDdeArgument(text) + ",next");
    ASSERT_EQ(read.size(), 2u) << text;
    EXPECT_EQ(read[0], text);
  }
}

}  // namespace
