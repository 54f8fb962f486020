// The process's main: the program's command line and instances, then its WinMain.
#include <string>

#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/user/resource_table.h"
#include "platform/user/windows.h"

namespace {

// The handles a program sees for itself and for an earlier instance of it.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(1);
HINSTANCE const kPreviousInstance = reinterpret_cast<HINSTANCE>(2);

}  // namespace

int main(int argc, char** argv) {
  win16::OpenStandardStreams();  // before anything opens a file that could take their place
  win16::SetProgramPath(argc > 0 ? argv[0] : nullptr);
  win16::UseProgramResources(&ProgramResources);
  if (argc > 1) win16::SetProgramArguments(argc - 1, argv + 1);
  // The command line as Windows hands it over: the arguments joined by single blanks.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  HINSTANCE previous = win16::AnotherInstanceRuns() ? kPreviousInstance : nullptr;
  return WinMain(kInstance, previous, commandLine.data(), SW_SHOWNORMAL);
}
