// The installer's start-up and end: one instance, its class, the maximised backdrop, the
// start timer, the message loop and the clean-up.
#include <cstdio>

#include "installer/main_window.h"
#include "installer/program.h"
#include "installer/resources.h"

namespace {

bool RegisterMainClass() {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = WNDPROC;
  wc.hInstance = Install.instance;
  wc.hIcon = LoadIcon(Install.instance, "INSTALL");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
  wc.lpszClassName = "INSTALL";
  return RegisterClass(&wc) != 0;
}

int MessageLoop() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}

void CleanUp() {
  WNDCLASS wc;
  if (!GetClassInfo(Install.instance, "INSTALL", &wc)) return;
  DeleteObject(wc.hbrBackground);
  UnregisterClass("INSTALL", Install.instance);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR, int) {
  // Nobody could answer the dialogs: say so at once rather than install blind.
  if (!win16::HaveDisplay()) {
    std::fputs("Pricemill Installation: no display; the installer needs a desktop to ask where to install\n", stderr);
    return 1;
  }
  Install = InstallState{};
  Install.instance = instance;
  if (previousInstance) {
    MessageBox(nullptr, "Only one instance of setup allowed at a time.", "Multiple instance error", MB_ICONEXCLAMATION);
    return 0;
  }
  if (!RegisterMainClass()) return ShowStartupFailure(Install.instance, kStringRegisterFailed, -1);
  Install.mainWindow = CreateWindow("INSTALL", "Pricemill Installation", WS_CAPTION | WS_SYSMENU | WS_MAXIMIZE | WS_CLIPCHILDREN,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                    nullptr);
  if (!Install.mainWindow) return ShowStartupFailure(Install.instance, kStringCreateFailed, 2);
  ShowWindow(Install.mainWindow, SW_SHOWMAXIMIZED);
  if (!SetTimer(Install.mainWindow, 1, 200, nullptr)) {
    MessageBox(Install.mainWindow, "Too Many clocks", "Install", MB_ICONEXCLAMATION);
    return 0;
  }
  const int exitValue = MessageLoop();
  CleanUp();
  return exitValue;
}
