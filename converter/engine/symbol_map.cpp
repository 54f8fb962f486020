// The user's names for securities; see symbol_map.h.
#include "converter/engine/symbol_map.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/text.h"

namespace engine {

// Turns the user's symbol text into a table keyed by upper-cased ticker and answers lookups from
// it. Read checks each commodity with FormTakesCommodity before storing it, so the entries suit
// only the form they were read for. Find folds letter case the same way as Read, which is what
// makes the two agree on keys.
bool FormTakesCommodity(OutputForm form, std::string_view commodity) {
  if (commodity.empty() || !win16::IsValidUtf8(commodity) || win16::HasControlCharacter(commodity))
    return false;
  size_t characters = 0;
  // Counts each character once, at its first byte, so a two-byte letter adds 1; this relies on the
  // UTF-8 check above.
  for (const char c : commodity) characters += !win16::IsUtf8Continuation(c);
  if (characters > 40) return false;
  switch (form) {
    case OutputForm::Beancount: {
      const auto edge = [](char c) { return win16::IsAsciiCapital(c) || win16::IsAsciiDigit(c); };
      if (commodity.size() < 2 || commodity.size() > 24 || !win16::IsAsciiCapital(commodity.front()) ||
          !edge(commodity.back()))
        return false;
      for (const char c : commodity)
        if (!edge(c) && c != '\'' && c != '.' && c != '_' && c != '-') return false;
      return true;
    }
    case OutputForm::Ledger:
      return commodity.find_first_of("\";") == std::string_view::npos;
    case OutputForm::GnuCash:
      return true;
    // Read for this form therefore refuses the first line that maps a ticker.
    case OutputForm::Csv:
      return false;
  }
  return false;
}

bool SymbolMap::Read(std::string_view text, OutputForm form, SymbolMap& map, std::string& error) {
  // Earlier entries go even if the read then fails, and a refusal leaves the lines before it in
  // the map.
  map.entries_.clear();
  for (int number = 1; !text.empty(); ++number) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline: end is then the text's size, and end + 1 would step past
    // it.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string blanks(line);  // a tab parts words as a space does
    std::replace(blanks.begin(), blanks.end(), '\t', ' ');
    std::vector<std::string> words = win16::SplitAtSpaces(blanks);
    // Cutting the list at i also ends the loop. Only a leading '#' counts, so "A#B" stays a word.
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].front() == '#') words.resize(i);  // the rest is a comment
    if (words.empty()) continue;
    const auto refuse = [&](const std::string& why) {
      error = std::to_string(number) + ": " + why;
      return false;
    };
    if (words.size() < 2 || words.size() > 3) return refuse("a line is TICKER COMMODITY [NAMESPACE]");
    const std::string ticker = win16::AsciiUppered(words[0]);
    if (!FormTakesCommodity(form, words[1]))
      return refuse(words[1] + " is no name that " + InfoOf(form).name + " takes");
    if (words.size() == 3 && !IsNamespaceName(words[2])) return refuse(words[2] + " is no namespace");
    // emplace keeps the first entry, so "xon" after "XON" is refused.
    if (!map.entries_.emplace(ticker, MappedSymbol{words[1], words.size() == 3 ? words[2] : ""}).second)
      return refuse(words[0] + " is given twice");
  }
  return true;
}

const MappedSymbol* SymbolMap::Find(std::string_view ticker) const {
  if (entries_.empty()) return nullptr;
  // A ticker in capitals, as nearly all are, is looked up as it is, without a copy.
  bool capitals = true;
  for (const char c : ticker) capitals = capitals && !(c >= 'a' && c <= 'z');
  const auto found = capitals ? entries_.find(ticker) : entries_.find(win16::AsciiUppered(ticker));
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace engine
