// Program Manager's command text on any bytes: reading never fails, and any argument the
// client writes (a folder name of any bytes a C string can carry) is read back exactly,
// whatever it holds: commas, brackets, parentheses, quotes, blanks at either end.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_lines.h"
#include "platform/shell/dde_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<win16::DdeCommand> commands;
  (void)win16::ParseDdeCommands(text, commands);

  // The input as the folder of an item, sent as the installer sends it; a command travels
  // as a C string, so it holds no NUL.
  if (text.find('\0') != std::string_view::npos) return 0;
  const std::string path = std::string(text) + "\\prcmil.exe";
  const std::string command =
      "[CreateGroup(Pricemill)][AddItem(" + win16::QuoteDdeArgument(path) + ",Pricemill 1.6)]";
  fuzz::Require(win16::ParseDdeCommands(command, commands));
  fuzz::Require(commands.size() == 2);
  fuzz::Require(commands[0].name == "CreateGroup" &&
                commands[0].arguments == std::vector<std::string>{"Pricemill"});
  fuzz::Require(commands[1].name == "AddItem");
  fuzz::Require(commands[1].arguments == (std::vector<std::string>{path, "Pricemill 1.6"}));
  // And as an item's name, second of two arguments.
  const std::string item = "[AddItem(c:\\prcmil\\readme.txt," + win16::QuoteDdeArgument(text) + ")]";
  fuzz::Require(win16::ParseDdeCommands(item, commands) && commands.size() == 1);
  fuzz::Require(commands[0].arguments ==
                (std::vector<std::string>{"c:\\prcmil\\readme.txt", std::string(text)}));
  return 0;
}
