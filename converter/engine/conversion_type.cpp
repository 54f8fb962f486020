// The table of the three source formats; see conversion_type.h.
#include "converter/engine/conversion_type.h"

#include "common/settings_names.h"
#include "converter/engine/convert.h"

namespace engine {

const ConversionTypeInfo ConversionTypes[3] = {
    {kAmericaOnline, ConvertAolFile, ReadAolStatedDate, "AOL", kKeyAol, "c:\\waol\\prices.txt",
     "America Online to CSV", "Convert - America Online", "America Online"},
    {kCompuServe, ConvertCompuServeFile, nullptr, "CIS", kKeyCompuServe, "c:\\cserve\\prices.txt",
     "CompuServe to CSV", "Convert - CompuServe", "compuserve"},
    {kDowJones, ConvertDowJonesFile, nullptr, "DOW", kKeyDowJones, "c:\\djones\\prices.txt",
     "Dow Jones to CSV", "Convert - Dow Jones", "Dow Jones"},
};

const ConversionTypeInfo* FindConversionType(ConversionType type) {
  if (type < kAmericaOnline || type > kDowJones) return nullptr;
  return &ConversionTypes[type - 1];
}

}  // namespace engine
