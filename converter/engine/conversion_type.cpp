#include "converter/engine/conversion_type.h"

#include "common/settings_names.h"
#include "converter/engine/convert.h"

namespace {
constexpr int kVirtualKeyF5 = 0x74, kVirtualKeyF6 = 0x75, kVirtualKeyF7 = 0x76;
}

const ConversionTypeInfo ConversionTypes[3] = {
    {kAmericaOnline, "America Online", ConvertAolFile, 1050, kVirtualKeyF5, "AOL", kKeyAol,
     "c:\\waol\\prices.txt", "America Online to CSV", "Convert - America Online", "America Online"},
    {kCompuServe, "CompuServe", ConvertCompuServeFile, 1070, kVirtualKeyF6, "CIS", kKeyCompuServe,
     "c:\\cserve\\prices.txt", "CompuServe to CSV", "Convert - CompuServe", "compuserve"},
    {kDowJones, "Dow Jones", ConvertDowJonesFile, 1090, kVirtualKeyF7, "DOW", kKeyDowJones,
     "c:\\djones\\prices.txt", "Dow Jones to CSV", "Convert - Dow Jones", "Dow Jones"},
};

const ConversionTypeInfo* FindConversionType(ConversionType type) {
  if (type < kAmericaOnline || type > kDowJones) return nullptr;
  return &ConversionTypes[type - 1];
}
