// The text of Program Manager's DDE commands, such as "[CreateGroup(Pricemill)]" and
// "[AddItem(c:\prcmil\prcmil.exe,Pricemill 1.6)]". Pure text logic, shared by the client
// that writes commands and the server that reads them; progman.cpp carries them out.
//
// A command is a name and its arguments in parentheses, in square brackets; several may
// follow one another. Arguments are separated by commas. A plain argument runs to the next
// comma, its blanks at either end trimmed; an argument in double quotes runs to the closing
// quote and may hold commas, brackets and parentheses, and a quote written twice ("") is one
// quote of the argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16 {

struct DdeCommand {
  std::string name;                    // "CreateGroup", as written (blanks trimmed)
  std::vector<std::string> arguments;  // empty when they could not be read (an unclosed quote)
};

// Reads the commands of `text` into `commands`, in order. True when the whole text was read;
// false when it holds no command or breaks off (a missing parenthesis or bracket), in which
// case `commands` holds those before the break.
bool ParseDdeCommands(std::string_view text, std::vector<DdeCommand>& commands);

// The arguments between a command's parentheses; empty for an unclosed quote or text after
// a closing one.
std::vector<std::string> ParseDdeArguments(std::string_view text);

// `text` as one argument that reads back exactly: as it is where it can be, else in quotes,
// with each quote doubled.
std::string QuoteDdeArgument(std::string_view text);

}  // namespace win16
