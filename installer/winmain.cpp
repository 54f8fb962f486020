// The installer's start-up and end: one instance, its class, the maximised backdrop, the
// start timer, the message loop and the clean-up.
#include <cstdio>
#include <string>

#include "installer/installation.h"
#include "installer/main_window.h"
#include "installer/program.h"
#include "installer/removal.h"
#include "installer/resources.h"
#include "platform/kernel/profile.h"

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

void PrintUsage() {
  std::fputs(
      "Usage: install [--uninstall [--yes]]\n"
      "Installs Pricemill from the folder it is started from: it asks where to, copies\n"
      "prcmil.exe, prcmil.hlp and readme.txt there, records the folder in the settings\n"
      "and makes a menu group.\n"
      "\n"
      "  --uninstall  remove the installation that the settings record: the menu group,\n"
      "               each of the three files while it is still what was installed\n"
      "               (a file you changed stays, and is named), the folder when the\n"
      "               installation made it and that leaves it empty, and the settings'\n"
      "               record of it; it asks first, and never runs beside an installation\n"
      "  --yes        with --uninstall: remove without asking; without a display the\n"
      "               outcome is said on standard error\n"
      "  -h, --help   show this summary and end\n",
      stdout);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int) {
  const std::string options = commandLine ? commandLine : "";
  if (options == "--help" || options == "-h") {
    PrintUsage();
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  Install = InstallState{};
  Install.instance = instance;
  Install.removing =
      options == "--uninstall" || options == "--uninstall --yes" || options == "--yes --uninstall";
  Install.askFirst = Install.removing && options == "--uninstall";
  if (!Install.removing && options.rfind("--", 0) == 0) {
    std::fprintf(stderr, "install: %s: no such option (see install --help)\n", options.c_str());
    return 2;
  }
  // One installer of the user's at a time, and no removal beside one, whatever folder they
  // were started from: they all write the one record in the settings. Held to the end.
  const win16::ProfileLock lock(kSettingsFile, installation::kLock);
  Install.anotherInstallerRuns = lock.HeldElsewhere();
  if (!win16::HaveDisplay()) {
    // Told to remove without asking: nobody needs to answer anything.
    if (Install.removing && !Install.askFirst)
      return RunRemoval(nullptr, false, Install.anotherInstallerRuns);
    // Nobody could answer the dialogs: say so at once rather than install blind.
    std::fputs(Install.removing
                   ? "Pricemill Installation: no display; removing Pricemill asks first (give --yes to "
                     "remove it without asking)\n"
                   : "Pricemill Installation: no display; the installer needs a desktop to ask where to "
                     "install\n",
               stderr);
    return 1;
  }
  // The lock above is the installer's one test of another instance: a second lock taken
  // separately (the previous instance of the same program file) could, in a race, refuse
  // every installer started at once.
  (void)previousInstance;
  if (!Install.removing && Install.anotherInstallerRuns) {
    MessageBox(nullptr, "Only one instance of setup allowed at a time.", "Multiple instance error",
               MB_ICONEXCLAMATION);
    return 0;
  }
  if (!RegisterMainClass()) return ShowStartupFailure(Install.instance, kStringRegisterFailed, -1);
  Install.mainWindow = CreateWindow(
      "INSTALL", "Pricemill Installation", WS_CAPTION | WS_SYSMENU | WS_MAXIMIZE | WS_CLIPCHILDREN,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!Install.mainWindow) return ShowStartupFailure(Install.instance, kStringCreateFailed, 2);
  ShowWindow(Install.mainWindow, SW_SHOWMAXIMIZED);
  if (!SetTimer(Install.mainWindow, 1, 200, nullptr)) {
    MessageBox(Install.mainWindow, "Too Many clocks", "Install", MB_ICONEXCLAMATION);
    return 0;
  }
  const int exitValue = MessageLoop();
  CleanUp();
  return Install.removing ? Install.exitValue : exitValue;
}
