// The Dow Jones reader.
//
// A Dow Jones price file carries other text first, then a table that begins after a header
// line containing "Issue"; each table line starts with the symbol and its price. Nothing
// else is read: no commas are removed and no fractions understood.
#pragma once

#include "converter/engine/conversion_frame.h"

namespace engine {

struct DowJonesReader {
  static constexpr FileKind kKind = FileKind::DowJones;
  static constexpr LineEnd kLineEnd = LineEnd::AsInFile;  // a carriage return is white space too
  bool headerSeen = false;  // set by the first line containing "Issue", for the whole file

  bool Prologue(SourceText&) { return true; }
  // The line step: true when `line` is a table line with a word (at most 19 characters) and
  // a number after it, the price held in single precision.
  bool Take(SourceLine line, PriceRecord& record);
  bool LinesAreIndependent() const { return headerSeen; }
};

}  // namespace engine
