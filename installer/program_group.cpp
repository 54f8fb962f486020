// The Program Manager client; see program_group.h. The conversation: WM_DDE_INITIATE to every
// top-level window (Program Manager started when nobody answers), the first server kept and
// any other terminated, one WM_DDE_EXECUTE at a time with its acknowledgement taken from
// the queue, WM_DDE_TERMINATE at the end.
#include "installer/program_group.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "installer/installation.h"
#include "installer/program.h"
#include "installer/testing.h"
#include "platform/kernel/atom.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/globalmem.h"
#include "platform/shell/dde_commands.h"
#include "platform/shell/shell.h"

UINT& DdeAcknowledgementWait() {
  static UINT wait = 10000;
  return wait;
}

namespace {

constexpr int kServerWindow = 0;  // the window word that holds the server
constexpr UINT kAckTimer = 1;

HWND ServerOf(HWND client) {
  return reinterpret_cast<HWND>(std::uintptr_t(GetWindowWord(client, kServerWindow)));
}
void SetServer(HWND client, HWND server) {
  SetWindowWord(client, kServerWindow, WORD(std::uintptr_t(server)));
}
WPARAM Handle(HWND hwnd) { return WPARAM(std::uintptr_t(hwnd)); }

LRESULT OnCreate(HWND client, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCT*>(std::uintptr_t(lParam));
  const LPARAM atoms = LPARAM(DWORD(std::uintptr_t(create->lpCreateParams)));
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, Handle(client), atoms);
  if (ServerOf(client)) return 0;
  char application[100];
  GlobalGetAtomName(LOWORD(DWORD(atoms)), application, sizeof application);
  WinExec(application, SW_RESTORE);
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, Handle(client), atoms);
  return ServerOf(client) ? 0 : -1;
}

void OnAck(HWND client, WPARAM wParam, LPARAM lParam) {
  GlobalDeleteAtom(LOWORD(DWORD(lParam)));
  GlobalDeleteAtom(HIWORD(DWORD(lParam)));
  const HWND server = reinterpret_cast<HWND>(std::uintptr_t(wParam));
  if (!ServerOf(client))
    SetServer(client, server);
  else
    PostMessage(server, WM_DDE_TERMINATE, Handle(client), 0);
}

// Posts one command and waits for its acknowledgement, which it takes from the queue itself.
// The wait is bounded: a server that never answers counts as a refusal, and the conversation
// ends. Other messages for the client that come meanwhile (a terminate) are kept for after.
LRESULT OnCommand(HWND client, LPARAM lParam) {
  const HWND server = ServerOf(client);
  if (!server) return 0;
  PostMessage(server, WM_DDE_EXECUTE, Handle(client), lParam);
  SetTimer(client, kAckTimer, DdeAcknowledgementWait(), nullptr);
  std::deque<MSG> later;
  LRESULT result = -1;
  MSG msg;
  while (result < 0 && GetMessage(&msg, client, WM_TIMER, WM_DDE_ACK)) {
    if (msg.message == WM_DDE_ACK && msg.hwnd == client) {
      result = (LOWORD(DWORD(msg.lParam)) & 0x8000) ? 1 : 0;
    } else if (msg.message == WM_TIMER && msg.wParam == kAckTimer) {
      result = 0;  // never acknowledged: refused, and the conversation is over
      PostMessage(server, WM_DDE_TERMINATE, Handle(client), 0);
      SetServer(client, nullptr);
    } else {
      later.push_back(msg);
    }
  }
  KillTimer(client, kAckTimer);
  for (const MSG& m : later) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  return result < 0 ? 0 : result;
}

void EndConversation(HWND client) {
  if (const HWND server = ServerOf(client)) PostMessage(server, WM_DDE_TERMINATE, Handle(client), 0);
  SetServer(client, nullptr);
}

// Data nobody asked for: its memory is freed and its item atom deleted, as a receiver must.
void OnData(HWND client, WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(std::uintptr_t(wParam)) == ServerOf(client)) return;
  if (const WORD memory = LOWORD(DWORD(lParam)))
    GlobalFree(reinterpret_cast<HGLOBAL>(std::uintptr_t(memory)));
  GlobalDeleteAtom(HIWORD(DWORD(lParam)));
}

// Sends one command; its outcome, 1 when acknowledged positively. Memory that cannot be had
// is a refusal, with nothing posted.
int SendProgramManagerCommand(HWND client, const char* pattern, const std::string& argument) {
  char command[200];
  std::snprintf(command, sizeof command, pattern, argument.c_str());
  const size_t size = std::strlen(command) + 1;
  const HGLOBAL memory = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, DWORD(size));
  if (!memory) return 0;
  char* text = static_cast<char*>(GlobalLock(memory));
  std::memcpy(text, command, size);
  GlobalUnlock(memory);
  const LRESULT result = SendMessage(client, WM_USER, 0, MAKELPARAM(0, WORD(std::uintptr_t(memory))));
  GlobalFree(memory);
  return int(LOWORD(DWORD(result)));
}

}  // namespace

LRESULT DdeClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(hwnd, lParam);
    case WM_DDE_ACK:
      OnAck(hwnd, wParam, lParam);
      return 0;
    case WM_USER:
      return OnCommand(hwnd, lParam);
    case WM_DDE_TERMINATE:
    case WM_DESTROY:
      EndConversation(hwnd);
      return 0;
    case WM_DDE_DATA:
      OnData(hwnd, wParam, lParam);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int RegisterDdeClientClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DdeClientProc;
  wc.cbWndExtra = 2;  // one word: kServerWindow
  wc.hInstance = instance;
  wc.lpszClassName = "DDEClient";
  if (RegisterClass(&wc)) return 1;
  WNDCLASS existing;  // an earlier installation in this process registered it
  return GetClassInfo(instance, "DDEClient", &existing) ? 1 : 0;
}

namespace {

// A conversation with Program Manager: the client window, with Program Manager's window held
// disabled while it lasts; null client when nobody answered.
struct Conversation {
  HWND client = nullptr;
  HWND progman = nullptr;
};

Conversation StartConversation(HINSTANCE instance) {
  const ATOM application = GlobalAddAtom("PROGMAN");
  const ATOM topic = GlobalAddAtom("PROGMAN");
  void* atoms = reinterpret_cast<void*>(std::uintptr_t(DWORD(MAKELONG(application, topic))));
  Conversation conversation;
  conversation.client = CreateWindow("DDEClient", "", 0, 0, 0, 0, 0, nullptr, nullptr, instance, atoms);
  GlobalDeleteAtom(application);
  GlobalDeleteAtom(topic);
  if (!conversation.client) return {};
  conversation.progman = FindWindow("PROGMAN", nullptr);
  if (!conversation.progman) {
    DestroyWindow(conversation.client);
    return {};
  }
  ShowWindow(conversation.progman, SW_RESTORE);
  EnableWindow(conversation.progman, FALSE);
  return conversation;
}

void FinishConversation(const Conversation& conversation) {
  DestroyWindow(conversation.client);
  EnableWindow(conversation.progman, TRUE);
}

}  // namespace

int CreateProgramManagerGroup(HINSTANCE instance, const char* installDir) {
  const Conversation conversation = StartConversation(instance);
  if (!conversation.client) return 0;
  const HWND client = conversation.client;
  // The item command lines join the folder and the file as the copies did (a root keeps
  // its one backslash: c:\prcmil.exe); a folder name that would break a command's syntax
  // goes in quotes, which Program Manager reads back exactly.
  SendProgramManagerCommand(client, "[CreateGroup(%s)]", installation::kGroup);
  const std::string program = std::string("[AddItem(%s,") + installation::kProgramItem + ")]";
  const std::string readMe = std::string("[AddItem(%s,") + installation::kReadMeItem + ")]";
  SendProgramManagerCommand(client, program.c_str(),
                            win16::QuoteDdeArgument(win16::JoinDosPath(installDir, "prcmil.exe")));
  const int result = SendProgramManagerCommand(
      client, readMe.c_str(), win16::QuoteDdeArgument(win16::JoinDosPath(installDir, "readme.txt")));
  FinishConversation(conversation);
  return result;
}

int DeleteProgramManagerGroup(HINSTANCE instance) {
  const Conversation conversation = StartConversation(instance);
  if (!conversation.client) return 0;
  const int result =
      SendProgramManagerCommand(conversation.client, "[DeleteGroup(%s)]", installation::kGroup);
  FinishConversation(conversation);
  return result;
}
