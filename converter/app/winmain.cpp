// The converter's start-up: its name, the command line, and what follows it.
#include <cstdio>
#include <cstring>

#include "converter/app/command_line.h"
#include "converter/app/program.h"

namespace {

// The command line in a text of its own, cut to its capacity: RunCommandLine changes it.
void CopyCommandLine(const char* from, char (&to)[kCommandLineSize]) {
  std::strncpy(to, from ? from : "", sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

// What a start without a conversion to do comes to when no main window can be shown:
// nobody could use it, so the program ends instead of waiting.
int EndWithoutWindow(bool hadCommandLine) {
  if (!hadCommandLine)
    std::fputs("Pricemill: no window can be shown here; convert from the command line, such as\n"
               "  prcmil aol 1 15 1996 c:\\waol\\prices.txt\n",
               stderr);
  return 1;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine, int /*showState*/) {
  std::strcpy(ProgramName, "Pricemill");
  ProgramInstance = instance;

  char text[kCommandLineSize];
  CopyCommandLine(commandLine, text);
  if (text[0] && RunCommandLine(MainWindow, text)) return 0;
  return EndWithoutWindow(text[0] != '\0');
}
