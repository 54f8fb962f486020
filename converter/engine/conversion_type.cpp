// The table of the three source formats; see conversion_type.h.
#include "converter/engine/conversion_type.h"

#include "common/settings_names.h"
#include "converter/engine/aol_reader.h"
#include "converter/engine/compuserve_reader.h"
#include "converter/engine/convert.h"
#include "converter/engine/dowjones_reader.h"

namespace engine {

// Ties each format number to its operations and texts, and picks the reader for a run over several
// files. A single conversion can go through its row's function pointer, while ConvertFiles
// switches on the type itself and hands RunConversions a new reader. Rows must stay in
// ConversionType order, because the lookup indexes by number and does not search.
const ConversionTypeInfo ConversionTypes[3] = {
    {kAmericaOnline, ConvertAolFile, ReadAolStatedDate, "AOL", kKeyAol, "c:\\waol\\prices.txt",
     "America Online to CSV", "Convert - America Online", "America Online"},
    {kCompuServe, ConvertCompuServeFile, nullptr, "CIS", kKeyCompuServe, "c:\\cserve\\prices.txt",
     "CompuServe to CSV", "Convert - CompuServe", "compuserve"},
    {kDowJones, ConvertDowJonesFile, nullptr, "DOW", kKeyDowJones, "c:\\djones\\prices.txt",
     "Dow Jones to CSV", "Convert - Dow Jones", "Dow Jones"},
};

const ConversionTypeInfo* FindConversionType(ConversionType type) {
  // The type is a signed number, so 0 and negatives must be stopped before the subtraction; 3
  // gives index 2, the last row.
  if (type < kAmericaOnline || type > kDowJones) return nullptr;
  return &ConversionTypes[type - 1];
}

ConversionResult ConvertFiles(ConversionType type, std::span<const std::string_view> sources,
                              CalendarDate date, const ConversionOutput& to) {
  switch (type) {
    case kAmericaOnline:
      return RunConversions(sources, date, AolReader{}, to);
    case kCompuServe:
      return RunConversions(sources, date, CompuServeReader{}, to);
    case kDowJones:
      return RunConversions(sources, date, DowJonesReader{}, to);
  }
  // The file is left empty because the type is at fault, not a source.
  return ConversionFailed("", "no such format");
}

}  // namespace engine
