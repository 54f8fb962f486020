// The Dow Jones reader: everything up to the "Issue" header is passed, then "%s %f".
#include "converter/engine/dowjones_reader.h"

#include <cstring>

#include "converter/engine/convert.h"
#include "converter/engine/number_scan.h"

namespace engine {
// Finds the header, then reads table lines with the general scanners when the first look cannot
// decide. The header line itself gives no record. Each conversion starts a new reader, since
// headerSeen stays set once found.
bool DowJonesReader::TakeOther(SourceLine line, PriceRecord& record) {
  if (!headerSeen) {
    // Case matters, but position does not: "Issues" matches, "ISSUE" does not.
    headerSeen = memmem(line.text, line.length, "Issue", 5) != nullptr;
    return false;
  }
  const char* const end = line.text + line.length;
  const WordScan word = ScanWord(line.text, end);
  if (!word.matched || size_t(word.end - word.begin) > kMaxTicker) return false;
  const DecimalText number = ScanDecimalText(word.end, end);
  if (!number.matched || !PriceFromDecimal<float>(number, record.price)) return false;
  // The ticker is a view into the line's text and must not outlive it.
  record.ticker = std::string_view(word.begin, size_t(word.end - word.begin));
  return true;
}

ConversionResult ConvertDowJonesFile(std::string_view sourcePath, CalendarDate date,
                                     const ConversionOutput& to) {
  return RunConversion(sourcePath, date, DowJonesReader{}, to);
}

}  // namespace engine
