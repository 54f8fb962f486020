// The America Online reader.
//
// An America Online price file has three header lines, then one security per line: the
// symbol, a second column and the price, separated by tabs or by runs of blanks. Prices are
// decimals, possibly with thousands commas, or fractions and mixed numbers ("100 1/2").
#pragma once

#include <optional>
#include <string_view>

#include "converter/engine/conversion_frame.h"

namespace engine {

// The line step: true when `line` yields a ticker (1 to 15 characters) and a price, held in
// single precision. The price field is cut out and its commas removed in place.
bool TakeAolRecord(SourceLine line, PriceRecord& record);

// The price date that the first three lines of an America Online file (`head`) state on
// their "Portfolio:" line, read as the conversion dialog reads a date; nothing when none
// states one (ReadAolStatedDate reads them from the file).
std::optional<CalendarDate> StatedDateInHead(std::string_view head);

struct AolReader {
  static constexpr FileKind kKind = FileKind::AmericaOnline;
  // A line's carriage return stays: where a newline ends a column it is white space to the
  // number before it, and a line that ends at either has no price after it.
  static constexpr LineEnd kLineEnd = LineEnd::AsInFile;
  // Passes the three header lines, whatever they hold; false when the file ends first.
  bool Prologue(SourceText& text);
  bool Take(SourceLine line, PriceRecord& record) { return TakeAolRecord(line, record); }
  bool LinesAreIndependent() const { return true; }
};

}  // namespace engine
