// The converter's start-up and end: its class, its main window, the command line, the
// message loop and the clean-up.
#include <cstdio>
#include <cstring>

#include "converter/app/command_line.h"
#include "converter/app/main_window.h"
#include "converter/app/program.h"
#include "converter/app/resources.h"
#include "converter/app/shell_command.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"

namespace {

bool RegisterMainClass() {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = WNDPROC;
  wc.hInstance = ProgramInstance;
  wc.hIcon = LoadIcon(ProgramInstance, ProgramName);
  wc.hCursor = nullptr;  // the window procedure sets the program's cursor on every move
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
  wc.lpszMenuName = ProgramName;
  wc.lpszClassName = ProgramName;
  return RegisterClass(&wc) != 0;
}

HWND CreateMainWindow() {
  const LONG units = GetDialogBaseUnits();
  const INT16 bx = INT16(LOWORD(DWORD(units))), by = INT16(HIWORD(DWORD(units)));
  return CreateWindow(ProgramName, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, INT16(82 * bx / 4),
                      INT16(89 * by / 8), INT16(55 * bx), INT16(137 * by / 8), nullptr, nullptr,
                      ProgramInstance, nullptr);
}

int MessageLoop() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (!Accelerators || !TranslateAccelerator(MainWindow, Accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return int(msg.wParam);
}

// The class and its brush go only when no other window uses the class any more: another
// window of it may still live, and then both stay.
void CleanUp() {
  WNDCLASS wc;
  if (!GetClassInfo(ProgramInstance, ProgramName, &wc)) return;
  if (UnregisterClass(ProgramName, ProgramInstance)) DeleteObject(wc.hbrBackground);
}

// The command line's conversion, once the window is made: true when it converted. A command
// line too long to hold, or none, is no conversion (the first says so).
bool ConvertFromCommandLine(const ShellCommand& shell) {
  if (!shell.ignored.empty())
    std::fprintf(stderr, "Pricemill: the words after the file are ignored: %s\n", shell.ignored.c_str());
  char text[kCommandLineSize];
  if (!CopyCommandLine(shell.rest.c_str(), text)) {  // then on as after any failed command line
    if (shell.wholePath.size() >= win16::kPathCapacity)
      ShowPathTooLong(MainWindow, shell.wholePath);
    else
      ShowCommandLineFormatError(MainWindow, "The command line is too long (more than 1023 bytes).");
    return false;
  }
  return text[0] && RunCommandLine(MainWindow, text, shell.wholePath, shell.output, shell.moreFiles);
}

// The window for the user, or, with no display, the line that says how to convert without it
// (the layer then ends the program).
void ShowMainWindow(HINSTANCE instance, int showState, bool commandLineGiven) {
  if (!commandLineGiven && !win16::HaveDisplay())
    std::fputs(
        "Pricemill: no display to show the window on; convert from the command line, such as\n"
        "  prcmil aol 1 15 1996 c:\\waol\\prices.txt\n",
        stderr);
  ShowWindow(MainWindow, showState);
  Accelerators = LoadAccelerators(instance, ProgramName);
}

}  // namespace

// The command line is read as the arguments the shell gave (ProgramArguments), so that a
// path with blanks stays one word.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR /*commandLine*/, int showState) {
  win16::SetProgramCaption("Pricemill");  // every line on standard error begins with it
  const std::vector<std::string>& arguments = win16::ProgramArguments();
  if (const int answered = AnswerShellQuestion(kShellFront, arguments); answered >= 0) return answered;
  // Options before the format word are a shell user's: one that is wrong ends the program
  // at once, with the usage error's status, before anything is made or written.
  ShellCommand shell;
  if (!ReadShellCommand(arguments, shell)) return RefuseCommandLine(shell.error);
  std::strcpy(ProgramName, "Pricemill");
  ProgramInstance = instance;
  MainWindow = nullptr;
  Accelerators = nullptr;
  CurrentConversionType = 0;

  // Classes belong to one process here: a later instance finds none and registers its own.
  WNDCLASS existing;
  if (!previousInstance || !GetClassInfo(instance, ProgramName, &existing)) {
    if (!RegisterMainClass()) return ShowStartupFailure(ProgramInstance, kStringRegisterFailed, -1);
  }
  MainWindow = CreateMainWindow();
  if (!MainWindow) return ShowStartupFailure(ProgramInstance, kStringCreateFailed, 2);
  SetWindowText(MainWindow, "Pricemill 1.6");

  // A command line that did not convert ends the program with status 1, whatever is done in
  // the window afterwards: "prcmil … && import" must not go on.
  const bool commandLineGiven = !shell.rest.empty();
  const bool converted = ConvertFromCommandLine(shell);
  if (converted) {
    DestroyWindow(MainWindow);
    PostQuitMessage(0);
  } else {
    ShowMainWindow(instance, showState, commandLineGiven);
  }
  const int exitValue = MessageLoop();
  CleanUp();
  return commandLineGiven && !converted && exitValue == 0 ? 1 : exitValue;
}
