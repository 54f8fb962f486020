// Program Manager's command text; see dde_commands.h.
#include "platform/shell/dde_commands.h"

namespace win16 {
namespace {

// Narrows the view without copying, so the result is valid only as long as the caller's characters
// are. Text of blanks alone comes out empty; tabs are kept.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// A successful read gives at least one argument: "" yields one empty argument and "a," yields "a"
// and an empty one. An empty vector therefore always means malformed text.
std::vector<std::string> ParseDdeArguments(std::string_view text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::string arg;
    if (at < text.size() && text[at] == '"') {
      size_t i = at + 1;
      for (;; ++i) {
        if (i >= text.size()) return {};  // never closed
        if (text[i] != '"') {
          arg += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          arg += '"';
          // Steps over the second quote of the pair, so "a""b" in quotes reads as a"b rather than
          // ending at the first inner quote.
          ++i;
        } else {
          break;
        }
      }
      at = i + 1;
      while (at < text.size() && text[at] == ' ') ++at;
      if (at < text.size() && text[at] != ',') return {};  // text after the closing quote
    } else {
      // With no comma left, find gives npos; min turns that into the end of the text, which also
      // ends the outer loop.
      const size_t comma = std::min(text.find(',', at), text.size());
      arg = std::string(Trimmed(text.substr(at, comma - at)));
      at = comma;
    }
    out.push_back(std::move(arg));
    if (at >= text.size()) break;
    ++at;  // the comma
  }
  return out;
}

bool ParseDdeCommands(std::string_view text, std::vector<DdeCommand>& commands) {
  commands.clear();
  for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at)) {
    const size_t open = text.find('(', at);
    if (open == std::string_view::npos) return false;
    // The closing parenthesis outside quotes; a doubled quote turns quoting off and on again.
    size_t close = std::string_view::npos;
    bool quoted = false;
    for (size_t i = open + 1; i < text.size(); ++i) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else if (text[i] == ')' && !quoted) {
        close = i;
        break;
      }
    }
    if (close == std::string_view::npos) return false;
    // Searching from the closing parenthesis keeps a bracket inside a quoted argument from ending
    // the command.
    const size_t end = text.find(']', close);
    if (end == std::string_view::npos) return false;
    // Unreadable arguments do not stop the parse: the command is kept with an empty list, which
    // Execute in progman.cpp refuses.
    commands.push_back({std::string(Trimmed(text.substr(at + 1, open - at - 1))),
                        ParseDdeArguments(text.substr(open + 1, close - open - 1))});
    at = end + 1;
  }
  return !commands.empty();
}

std::string QuoteDdeArgument(std::string_view text) {
  // Blanks at either end would be trimmed from a plain argument, so they are quoted too.
  const bool plain = text.find_first_of(",()[]\"") == std::string_view::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  // Empty text needs no quotes, as ParseDdeArguments reads nothing between commas as an empty
  // argument.
  if (plain) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace win16
