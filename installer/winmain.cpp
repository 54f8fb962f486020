// The installer's start-up and end: one instance, its class, the maximised backdrop, the
// start timer, the message loop and the clean-up.
#include <cstdio>
#include <string>
#include <vector>

#include "common/shell_front.h"

#include "installer/installation.h"
#include "installer/main_window.h"
#include "installer/program.h"
#include "installer/removal.h"
#include "installer/resources.h"
#include "platform/kernel/module.h"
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
      "  -h, --help   show this summary and end\n"
      "  -V, --version  show the installer's version and end\n",
      stdout);
}

constexpr ShellFront kShellFront{"install", "install", PrintUsage};
constexpr OptionSpec kOptions[] = {{"--uninstall", nullptr}, {"--yes", nullptr}};

// What the command line asks for; false with `error` the line that says what is wrong.
bool ReadStart(const std::vector<std::string>& arguments, InstallerStart& start, std::string& error) {
  ReadOptions options;
  for (const std::string& word : arguments) {
    // A folder is asked for in the dialog: one given here would be ignored, so it is refused.
    if (word.rfind("-", 0) != 0) {
      error = OptionError(kShellFront, word, "the installer asks where to install; it takes no folder");
      return false;
    }
    if (!ReadOptionWord(kShellFront, word, kOptions, options, error)) return false;
  }
  if (options.Has("--yes") && !options.Has("--uninstall")) {
    error = OptionError(kShellFront, "--yes", "it goes with --uninstall: install --uninstall --yes");
    return false;
  }
  start.task = !options.Has("--uninstall") ? InstallerStart::Task::Install
               : options.Has("--yes")      ? InstallerStart::Task::RemoveWithoutAsking
                                           : InstallerStart::Task::Remove;
  return true;
}

// Says why the installer cannot work without a display, and gives its status.
int RefuseWithoutDisplay(const InstallerStart& start) {
  std::fputs(start.task == InstallerStart::Task::Remove
                 ? "Pricemill Installation: no display; removing Pricemill asks first (give --yes to "
                   "remove it without asking)\n"
                 : "Pricemill Installation: no display; the installer needs a desktop to ask where to "
                   "install\n",
             stderr);
  return 1;
}

}  // namespace

// The command line is read as the arguments the shell gave (ProgramArguments).
int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/, int) {
  const std::vector<std::string>& arguments = win16::ProgramArguments();
  if (const int answered = AnswerShellQuestion(kShellFront, arguments); answered >= 0) return answered;
  InstallerStart start;
  if (std::string error; !ReadStart(arguments, start, error)) return RefuseCommandLine(error);
  Install = InstallState{};
  Install.instance = instance;
  // One installer of the user's at a time, and no removal beside one, whatever folder they
  // were started from: they all write the one record in the settings. Held to the end. It
  // is the installer's one test of another instance: a second test taken separately (the
  // previous instance of the same program file) could, in a race, refuse every installer
  // started at once.
  const win16::ProfileLock lock(kSettingsFile, installation::kLock);
  start.anotherInstallerRuns = lock.HeldElsewhere();
  if (!win16::HaveDisplay()) {
    // Told to remove without asking: nobody needs to answer anything.
    if (start.task == InstallerStart::Task::RemoveWithoutAsking)
      return RunRemoval(nullptr, false, start.anotherInstallerRuns);
    return RefuseWithoutDisplay(start);  // nobody could answer the dialogs
  }
  if (start.task == InstallerStart::Task::Install && start.anotherInstallerRuns) {
    MessageBox(nullptr, "Only one instance of setup allowed at a time.", "Multiple instance error",
               MB_ICONEXCLAMATION);
    return 0;
  }
  if (!RegisterMainClass()) return ShowStartupFailure(Install.instance, kStringRegisterFailed, -1);
  Install.mainWindow = CreateWindow(
      "INSTALL", "Pricemill Installation", WS_CAPTION | WS_SYSMENU | WS_MAXIMIZE | WS_CLIPCHILDREN,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, &start);
  if (!Install.mainWindow) return ShowStartupFailure(Install.instance, kStringCreateFailed, 2);
  ShowWindow(Install.mainWindow, SW_SHOWMAXIMIZED);
  if (!SetTimer(Install.mainWindow, kStartTimer, 200, nullptr)) {
    MessageBox(Install.mainWindow, "Too Many clocks", "Install", MB_ICONEXCLAMATION);
    return 0;
  }
  // The removal's status comes as the quit message's (PostQuitMessage).
  const int exitValue = MessageLoop();
  CleanUp();
  return exitValue;
}
