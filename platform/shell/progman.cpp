// Program Manager: a task of the layer's own with a hidden window of class "PROGMAN" that
// answers DDE on application and topic "PROGMAN" and carries out CreateGroup, AddItem and
// DeleteGroup.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/atom.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/globalmem.h"
#include "platform/kernel/text.h"
#include "platform/shell/dde_commands.h"
#include "platform/shell/menu_entries.h"
#include "platform/shell/shell.h"
#include "platform/shell/testing.h"
#include "platform/user/layer.h"

namespace win16 {
namespace {

Task* task = nullptr;
HWND window = nullptr;
std::string currentGroup;  // the group the next AddItem goes into

bool IsProgman(ATOM atom) {
  if (atom == 0) return true;  // any application or topic
  char name[16];
  GlobalGetAtomName(atom, name, sizeof name);
  return EqualsIgnoringAsciiCase(name, "PROGMAN");
}

// A host path as the desktop must be given it: absolute, whatever folder it is read from.
std::string Absolute(const std::string& host) {
  if (!host.empty() && host[0] == '/') return host;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return host;
  return std::string(cwd) + (host == "." ? "" : "/" + host);
}

// An item's command line: the program and its arguments. A command line that names a file
// whole is that file (a folder with blanks); otherwise the program ends at the first blank.
bool SplitCommandLine(const std::string& commandLine, std::string& program,
                      std::vector<std::string>& arguments) {
  std::string host;
  if (ResolveDosPath(commandLine, host) == PathLookup::Found) {
    program = Absolute(host);
    return true;
  }
  const size_t blank = commandLine.find(' ');
  if (blank == std::string::npos || ResolveDosPath(commandLine.substr(0, blank), host) != PathLookup::Found)
    return false;
  program = Absolute(host);
  arguments = SplitAtSpaces(std::string_view(commandLine).substr(blank + 1));
  return true;
}

bool Execute(const std::string& name, const std::vector<std::string>& args) {
  if (EqualsIgnoringAsciiCase(name, "CreateGroup") && !args.empty() && !args[0].empty()) {
    currentGroup = args[0];
    return menu::CreateGroup(currentGroup);
  }
  if (EqualsIgnoringAsciiCase(name, "DeleteGroup") && !args.empty() && !args[0].empty()) {
    if (EqualsIgnoringAsciiCase(args[0], currentGroup)) currentGroup.clear();
    return menu::DeleteGroup(args[0]);
  }
  if (EqualsIgnoringAsciiCase(name, "AddItem") && !args.empty() && !currentGroup.empty()) {
    std::string program;
    std::vector<std::string> arguments;
    if (!SplitCommandLine(args[0], program, arguments)) return false;
    std::string item =
        args.size() > 1 && !args[1].empty() ? args[1] : program.substr(program.find_last_of('/') + 1);
    return menu::AddItem(currentGroup, item, program, arguments);
  }
  return false;  // a command Program Manager does not know, or one without its arguments
}

// One or more bracketed commands, "[CreateGroup(Pricemill)][AddItem(...)]": true when the
// text was whole and each command was carried out.
bool ExecuteAll(const std::string& text) {
  std::vector<DdeCommand> commands;
  const bool whole = ParseDdeCommands(text, commands);
  bool ok = true;
  for (const DdeCommand& command : commands) ok = Execute(command.name, command.arguments) && ok;
  return whole && ok;
}

void OnExecute(HWND hwnd, HWND client, LPARAM lParam) {
  const HGLOBAL memory = reinterpret_cast<HGLOBAL>(std::uintptr_t(HIWORD(DWORD(lParam))));
  bool ok = false;
  if (const char* text = static_cast<const char*>(GlobalLock(memory))) {
    ok = ExecuteAll(text);
    GlobalUnlock(memory);
  }
  PostMessage(client, WM_DDE_ACK, WPARAM(std::uintptr_t(hwnd)),
              MAKELPARAM(ok ? 0x8000 : 0, HIWORD(DWORD(lParam))));
}

LRESULT ProgmanProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND other = reinterpret_cast<HWND>(std::uintptr_t(wParam));
  switch (message) {
    case WM_DDE_INITIATE:
      if (other != hwnd && IsProgman(LOWORD(DWORD(lParam))) && IsProgman(HIWORD(DWORD(lParam))))
        SendMessage(other, WM_DDE_ACK, WPARAM(std::uintptr_t(hwnd)),
                    MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
      return 0;
    case WM_DDE_EXECUTE:
      OnExecute(hwnd, other, lParam);
      return 0;
    case WM_DDE_TERMINATE:
      PostMessage(other, WM_DDE_TERMINATE, WPARAM(std::uintptr_t(hwnd)), 0);
      return 0;
    case WM_CLOSE:
      return 0;  // Program Manager stays for the rest of the session
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void StartProgramManager(UINT showState) {
  if (IsWindow(window)) return;
  task = CreateTask();
  SetCurrentTask(task);
  WNDCLASS wc{};
  wc.lpfnWndProc = ProgmanProc;
  wc.lpszClassName = "PROGMAN";
  RegisterClass(&wc);
  window = CreateWindow("PROGMAN", "Program Manager", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                        nullptr, nullptr);
  if (IsWindow(window)) {
    KeepOffScreen(window);  // the desktop's menu is Program Manager's face here
    ShowWindow(window, int(showState));
  }
  SetCurrentTask(nullptr);
}

// Starts a program of the host: the command line's first word is its DOS or host path.
UINT StartHostProgram(const std::string& commandLine) {
  const std::vector<std::string> words = SplitAtSpaces(commandLine);
  std::string host;
  if (words.empty() || ResolveDosPath(words[0], host) != PathLookup::Found || access(host.c_str(), X_OK) != 0)
    return 2;
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    if (fork() != 0) _exit(0);  // the grandchild runs on its own; nobody waits for it
    setsid();
    std::vector<char*> argv{const_cast<char*>(host.c_str())};
    for (size_t i = 1; i < words.size(); ++i) argv.push_back(const_cast<char*>(words[i].c_str()));
    argv.push_back(nullptr);
    execv(host.c_str(), argv.data());
    _exit(127);
  }
  waitpid(child, nullptr, 0);
  return 33;
}

}  // namespace

HWND ProgramManagerWindow() { return IsWindow(window) ? window : nullptr; }

void StopProgramManager() {
  if (IsWindow(window)) {
    SetCurrentTask(task);
    DestroyWindow(window);
    SetCurrentTask(nullptr);
  }
  window = nullptr;
  UnregisterClass("PROGMAN", nullptr);
  if (task) DestroyTask(task);
  task = nullptr;
  currentGroup.clear();
}

}  // namespace win16

namespace win16 {

bool ProgramManagerHasGroup(LPCSTR group) { return group && menu::HasGroup(group); }

}  // namespace win16

UINT WinExec(LPCSTR commandLine, UINT showState) {
  if (!commandLine) return 2;
  std::string line = commandLine;
  std::string first = line.substr(0, line.find(' '));
  if (win16::EqualsIgnoringAsciiCase(first, "PROGMAN") ||
      win16::EqualsIgnoringAsciiCase(first, "PROGMAN.EXE")) {
    win16::StartProgramManager(showState);
    return 33;
  }
  return win16::StartHostProgram(line);
}
