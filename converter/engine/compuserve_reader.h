// The CompuServe reader.
//
// A CompuServe quote file has a line per security: its symbol (one word or two), a whole
// number and three decimal numbers, the third being the price. Six market indexes have
// lines of their own, written under fixed tickers. Column headers ("TICKER"), error lines
// ("ERROR") and empty lines are passed over.
#pragma once

#include "converter/engine/conversion_frame.h"

namespace engine {

// The tickers of the index lines, in the order they are looked for.
inline constexpr const char* CompuServeIndexNames[6] = {"DJ 15", "DJ 20",  "DJ 30",
                                                        "DJ 65", "SP 400", "SP 500"};

// The line step: true when `line` yields a ticker (at most 19 characters) and a price, held
// in double precision. The line is upper-cased in place first.
bool TakeCompuServeRecord(SourceLine line, PriceRecord& record);

struct CompuServeReader {
  static constexpr FileKind kKind = FileKind::CompuServe;
  static constexpr LineEnd kLineEnd = LineEnd::AsInFile;  // a carriage return is white space too
  bool Prologue(SourceText&) { return true; }
  bool Take(SourceLine line, PriceRecord& record) { return TakeCompuServeRecord(line, record); }
  bool LinesAreIndependent() const { return true; }
};

}  // namespace engine
