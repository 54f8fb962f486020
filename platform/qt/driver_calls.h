// The driver module's table: one pointer for each of its calls (driver_calls.def), which
// the module exports (call_table.cpp) and the layer's side forwards through once the module is
// loaded (loader.cpp). Started, which must answer without loading anything, stands apart.
#pragma once

#include "platform/qt/driver.h"

namespace win16::driver {

struct DriverTable {
  bool (*Started)();
#define WIN16_DRIVER_CALL(Result, Name, Parameters, Arguments) Result(*Name) Parameters;
#include "platform/qt/driver_calls.def"
#undef WIN16_DRIVER_CALL
};

}  // namespace win16::driver

// The one symbol the driver module exports: its table.
extern "C" const win16::driver::DriverTable* win16_driver_table();
