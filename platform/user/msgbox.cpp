// Message boxes: the headless form, and the seam for the windowed one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/module.h"
#include "platform/user/windows.h"

namespace win16 {
namespace {

MessageBoxShower windowedShower = nullptr;

// The box as one line on standard error, answered OK at once: nobody is there to press it.
int HeadlessMessageBox(LPCSTR text, LPCSTR caption) {
  const std::string line = std::string(caption ? caption : ProgramName().c_str()) + ": " +
                           (text ? text : "") + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return IDOK;
}

}  // namespace

bool HaveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void SetMessageBoxShower(MessageBoxShower shower) { windowedShower = shower; }

}  // namespace win16

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (win16::HaveDisplay() && win16::windowedShower)
    return win16::windowedShower(owner, text, caption, type);
  return win16::HeadlessMessageBox(text, caption);
}
