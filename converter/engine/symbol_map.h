// The user's own names for securities in the modern forms (--symbols=FILE): one
// "TICKER COMMODITY [NAMESPACE]" a line, words parted by blanks, "#" beginning a comment.
//
//   # renamed companies, another exchange, a name Beancount takes as it is
//   XON    XOM
//   MSFT   MSFT    NASDAQ
//   BRK A  ...                      (no: a ticker is one word)
//
// The ticker is looked up case-blind, before the forms' own spelling; the commodity is
// written as it is (Ledger's quoted when it is not capitals alone), and the namespace, for
// GnuCash, replaces --namespace for that security. A commodity must be one the form takes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "converter/engine/output_form.h"

namespace engine {

struct MappedSymbol {
  std::string commodity;
  std::string gnucashNamespace;  // empty: the conversion's
};

class SymbolMap {
 public:
  // Reads `text` for `form`; false with `error` naming the line and what is wrong with it
  // ("3: XON is given twice"): a line of one word or of more than three, a ticker given
  // twice, a commodity the form does not take, a namespace that is no namespace.
  static bool Read(std::string_view text, OutputForm form, SymbolMap& map, std::string& error);

  // The entry of `ticker`, in any letter case, or nullptr.
  const MappedSymbol* Find(std::string_view ticker) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, MappedSymbol, Hash, std::equal_to<>> entries_;  // by the ticker in capitals
};

// Whether `form` takes `commodity` as it is: Beancount's rule (capitals, digits and ' . _ -,
// 2 to 24, starting with a capital and ending with a capital or a digit); for Ledger and
// hledger a name without control characters, '"' or ';'; for GnuCash text without control
// characters; all of them UTF-8, 1 to 40 characters.
bool FormTakesCommodity(OutputForm form, std::string_view commodity);

}  // namespace engine
