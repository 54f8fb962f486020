// The display driver, loaded the first time a window or an on-screen message box needs it.
//
// Everything that includes Qt is a shared module of its own, so a program that never shows
// a window (a conversion from the command line) never maps a Qt library. The module travels
// inside the program file: the build places its bytes in the program (driver_blob.cpp), and
// they are loaded from an anonymous memory file, so prcmil.exe stays one self-contained
// file that the installer copies and that runs from any folder. A module that cannot be
// loaded is a message on standard error and status 1.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/module.h"
#include "platform/qt/driver_calls.h"

extern "C" const char win16_driver_blob[];
extern "C" const char win16_driver_blob_end[];

namespace win16::driver {
namespace {

const DriverTable* table = nullptr;

[[noreturn]] void CannotLoad(const char* why) {
  std::fprintf(stderr, "%s: the window system's driver could not be loaded: %s\n", ProgramCaption().c_str(),
               why);
  std::fflush(stderr);
  std::exit(1);
}

const DriverTable& Loaded() {
  if (table) return *table;
  const size_t size = size_t(win16_driver_blob_end - win16_driver_blob);
  const int fd = memfd_create("win16-display-driver", MFD_CLOEXEC);
  if (fd < 0) CannotLoad("no memory file");
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, win16_driver_blob + done, size - done);
    if (n <= 0) CannotLoad("the memory file cannot be written");
    done += size_t(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) CannotLoad(dlerror());
  const auto entry = reinterpret_cast<const DriverTable* (*)()>(dlsym(module, "win16_driver_table"));
  if (!entry) CannotLoad("the module has no table");
  table = entry();
  return *table;
}

}  // namespace

// Asking whether Qt has started never loads it.
bool Started() { return table && table->Started(); }

#define WIN16_DRIVER_CALL(Result, Name, Parameters, Arguments) \
  Result Name Parameters { return Loaded().Name Arguments; }
#include "platform/qt/driver_calls.def"
#undef WIN16_DRIVER_CALL

}  // namespace win16::driver
