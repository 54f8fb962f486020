// The driver module's one export: the table of its calls (driver_calls.def).
#include "platform/qt/driver_calls.h"

extern "C" __attribute__((visibility("default"))) const win16::driver::DriverTable* win16_driver_table() {
  static const win16::driver::DriverTable table{
      &win16::driver::Started,
#define WIN16_DRIVER_CALL(Result, Name, Parameters, Arguments) &win16::driver::Name,
#include "platform/qt/driver_calls.def"
#undef WIN16_DRIVER_CALL
  };
  return &table;
}
