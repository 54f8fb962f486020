// Tasks and their queues: posting and sending, the wait for the next message (with paints,
// timers and the other tasks' messages), and the driver's input turned into messages. The
// timers themselves are timer.cpp's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/kernel/text.h"
#include "platform/user/internal.h"
#include "platform/user/testing.h"

namespace win16 {
namespace {

Task& MainTask() {
  static Task task;
  return task;
}
Task* current = nullptr;
std::vector<Task*> extraTasks;
IdleHook idleHook;

bool InFilter(const MSG& m, HWND hwnd, UINT low, UINT high) {
  if (hwnd && m.hwnd != hwnd && TopLevelOf(m.hwnd) != hwnd && GetParent(m.hwnd) != hwnd) return false;
  if (low == 0 && high == 0) return true;
  return m.message >= low && m.message <= high;
}

bool TakePosted(Task& task, MSG* msg, HWND hwnd, UINT low, UINT high, bool remove) {
  for (auto it = task.queue.begin(); it != task.queue.end(); ++it) {
    if (!InFilter(*it, hwnd, low, high)) continue;
    *msg = *it;
    if (remove) task.queue.erase(it);
    return true;
  }
  return false;
}

// A window of the task that waits for WM_PAINT, when nothing else is queued.
bool TakePaint(Task& task, MSG* msg, HWND hwnd) {
  for (Window* w : AllWindows()) {
    if (w->task != &task || !w->needsPaint || !w->visible) continue;
    if (hwnd && w->handle != hwnd && TopLevelOf(w->handle) != hwnd) continue;
    *msg = MSG{w->handle, WM_PAINT, 0, 0, MessageTime(), {0, 0}, 0};
    return true;
  }
  return false;
}

bool PostTo(Window* w, UINT message, WPARAM wParam, LPARAM lParam, DWORD character = 0) {
  if (!w) return false;
  w->task->queue.push_back(MSG{w->handle, message, wParam, lParam, MessageTime(), {0, 0}, character});
  return true;
}

// The window that keyboard input goes to: the focus, or else the active window.
Window* KeyboardTarget() {
  if (Window* w = WindowFromHandle(GetFocus())) return w;
  return WindowFromHandle(GetActiveWindow());
}

// A key's lParam: a repeat count of 1, and (the layer's own) bit 16 for a held shift key.
void OnKey(std::uintptr_t, bool down, int virtualKey, int character, bool alt, bool shift) {
  const UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  PostTo(KeyboardTarget(), message, WPARAM(virtualKey), 1 | (shift ? LPARAM(1) << 16 : 0),
         DWORD(down ? character : 0));
}

void OnMouse(std::uintptr_t owner, unsigned message, int x, int y) {
  HWND target = GetCapture() ? GetCapture() : reinterpret_cast<HWND>(owner);
  Window* w = WindowFromHandle(target);
  if (!w) return;
  if (Window* top = WindowFromHandle(TopLevelOf(target)); top && !top->enabled) return;
  if (target != reinterpret_cast<HWND>(owner)) {  // captured: coordinates of the capturing window
    POINT p{x, y};
    ClientToScreen(reinterpret_cast<HWND>(owner), &p);
    ScreenToClient(target, &p);
    x = p.x, y = p.y;
  }
  if (message == WM_MOUSEMOVE) {
    SetCursorWindow(target);
    SendMessage(target, WM_SETCURSOR, WPARAM(std::uintptr_t(target)), 1);
  }
  if (message == WM_LBUTTONDOWN && TopLevelOf(target) != GetActiveWindow()) SetActiveWindow(target);
  PostTo(w, message, 0, MAKELPARAM(WORD(x), WORD(y)));
}

// The window manager made a frame active (Alt+Tab, a click on its frame): it is the active
// window, and the keyboard focus goes back to the control that last had it.
void OnActivated(std::uintptr_t owner) { FrameActivated(reinterpret_cast<HWND>(owner)); }

void OnEditChanged(std::uintptr_t owner, const std::string& text, int selectionStart, int selectionEnd) {
  EditChangedOnScreen(reinterpret_cast<HWND>(owner), text, selectionStart, selectionEnd);
}

void OnClose(std::uintptr_t owner) {
  Window* w = WindowFromHandle(reinterpret_cast<HWND>(owner));
  if (w && w->enabled) PostTo(w, WM_SYSCOMMAND, 0xF060, 0);  // SC_CLOSE
}

void OnMenuCommand(std::uintptr_t owner, int command) {
  Window* w = WindowFromHandle(reinterpret_cast<HWND>(owner));
  if (w && w->enabled) PostTo(w, WM_COMMAND, WPARAM(command), 0);
}

void OnButtonClicked(std::uintptr_t owner) {
  Window* w = WindowFromHandle(reinterpret_cast<HWND>(owner));
  if (!w) return;
  if (Window* top = WindowFromHandle(TopLevelOf(w->handle)); top && !top->enabled) return;
  PostTo(w, WM_LBUTTONUP, 0, 0);
}

void OnExposed(std::uintptr_t owner) {
  if (Window* w = WindowFromHandle(reinterpret_cast<HWND>(owner))) InvalidateWhole(*w);
}

// The window manager moved or resized a frame, or minimised, maximised or restored it: the
// window's rectangle follows, and it hears of it as the platform tells it, WM_SIZE with the
// kind of change. A new size repaints the whole client with the class background.
void OnFrameMoved(std::uintptr_t owner, const driver::Rect& client, int state) {
  Window* w = WindowFromHandle(reinterpret_cast<HWND>(owner));
  if (!w) return;
  const WPARAM kind = state == 1 ? SIZE_MINIMIZED : state == 2 ? SIZE_MAXIMIZED : SIZE_RESTORED;
  const NonClient& f = w->frame;
  const RECT before = w->rect;
  if (kind != SIZE_MINIMIZED) {
    w->rect = {client.left - f.border, client.top - f.border - f.caption - f.menu, client.right + f.border,
               client.bottom + f.border};
  }
  w->maximized = kind == SIZE_MAXIMIZED;
  w->minimized = kind == SIZE_MINIMIZED;
  const bool moved = before.left != w->rect.left || before.top != w->rect.top;
  const bool resized = before.right - before.left != w->rect.right - w->rect.left ||
                       before.bottom - before.top != w->rect.bottom - w->rect.top;
  if (moved) PostTo(w, WM_MOVE, 0, MAKELPARAM(WORD(client.left), WORD(client.top)));
  if (resized || kind != w->sizeState) {
    const bool minimized = kind == SIZE_MINIMIZED;
    PostTo(w, WM_SIZE, kind, minimized ? 0 : MAKELPARAM(WORD(client.Width()), WORD(client.Height())));
    if (!minimized) InvalidateWhole(*w);
  }
  w->sizeState = int(kind);
}

// The program would now wait for a user: let the test driver act, or, where nobody can
// ever act, end instead of waiting forever.
void Idle() {
  if (idleHook) {
    if (idleHook()) return;
    std::fputs("the program waits for input, but the test has no step left\n", stderr);
    std::abort();
  }
  const int timer = NextTimerIn();
  if (!HaveDisplay()) {
    if (timer < 0) {
      std::fflush(stdout);
      std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timer));
    return;
  }
  if (StartDisplay()) driver::WaitForEvents(timer);
}

}  // namespace

Task& CurrentTask() { return current ? *current : MainTask(); }
void SetCurrentTask(Task* task) { current = task; }
std::vector<Task*> AllTasks() {
  std::vector<Task*> all{&MainTask()};
  all.insert(all.end(), extraTasks.begin(), extraTasks.end());
  return all;
}

Task* CreateTask() {
  extraTasks.push_back(new Task);
  return extraTasks.back();
}

void DestroyTask(Task* task) {
  std::erase(extraTasks, task);
  if (current == task) current = nullptr;
  delete task;
}

void SetIdleHook(IdleHook hook) { idleHook = std::move(hook); }

void WaitIdle() { Idle(); }

bool DispatchOtherTask() {
  Task& self = CurrentTask();
  for (Task* task : AllTasks()) {
    if (task == &self || task->queue.empty()) continue;
    MSG msg = task->queue.front();
    task->queue.pop_front();
    Task* saved = current;
    current = task;
    DispatchMessage(&msg);
    current = saved;
    return true;
  }
  return false;
}

const driver::EventSink& LayerEventSink() {
  static const driver::EventSink sink{OnKey,     OnMouse,      OnClose,     OnMenuCommand, OnButtonClicked,
                                      OnExposed, OnFrameMoved, OnActivated, OnEditChanged};
  return sink;
}

DWORD MessageTime() {
  using namespace std::chrono;
  return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void InstallEventSink() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  driver::SetEventSink(LayerEventSink());
}

}  // namespace win16

using namespace win16;

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT low, UINT high, UINT remove) {
  if (!msg) return FALSE;
  if (driver::Started()) driver::ProcessEvents();
  Task& task = CurrentTask();
  if (TakePosted(task, msg, hwnd, low, high, remove & PM_REMOVE)) return TRUE;
  if (TakePaint(task, msg, hwnd)) return TRUE;
  return TakeTimer(task, msg, hwnd, low, high);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT low, UINT high) {
  if (!msg) return FALSE;
  Task& task = CurrentTask();
  for (;;) {
    if (driver::Started()) driver::ProcessEvents();
    if (TakePosted(task, msg, hwnd, low, high, true)) return msg->message != WM_QUIT;
    if (task.quitPosted) {
      task.quitPosted = false;
      *msg = MSG{nullptr, WM_QUIT, WPARAM(task.quitCode), 0, MessageTime(), {0, 0}, 0};
      return FALSE;
    }
    if (DispatchOtherTask()) continue;
    if ((low == 0 && high == 0) || (WM_PAINT >= low && WM_PAINT <= high))
      if (TakePaint(task, msg, hwnd)) return TRUE;
    if (TakeTimer(task, msg, hwnd, low, high)) return TRUE;
    Idle();
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !msg->character) return FALSE;
  Window* w = WindowFromHandle(msg->hwnd);
  if (!w) return FALSE;
  const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The character in the layer's code page, UTF-8: one WM_CHAR for each of its bytes, in
  // order, as a multi-byte code page has them.
  const std::string bytes = Utf8Encode(char32_t(msg->character));
  for (auto b = bytes.rbegin(); b != bytes.rend(); ++b)
    w->task->queue.push_front(MSG{msg->hwnd, charMessage, WPARAM(static_cast<unsigned char>(*b)), msg->lParam,
                                  msg->time, msg->pt, 0});
  return !bytes.empty();
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(std::uintptr_t(msg->lParam))(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  Window* w = WindowFromHandle(msg->hwnd);
  if (!w || !w->procedure) return 0;
  return w->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (Window* w : AllWindows())
      if (!(w->style & WS_CHILD)) PostTo(w, message, wParam, lParam);
    return TRUE;
  }
  if (!hwnd) {  // a message for the task itself
    CurrentTask().queue.push_back(MSG{nullptr, message, wParam, lParam, MessageTime(), {0, 0}, 0});
    return TRUE;
  }
  return PostTo(WindowFromHandle(hwnd), message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (Window* w : AllWindows())
      if (!(w->style & WS_CHILD) && w->procedure) SendMessage(w->handle, message, wParam, lParam);
    return 0;
  }
  Window* w = WindowFromHandle(hwnd);
  if (!w || !w->procedure) return 0;
  // A window of another task runs in its own task while it handles the message.
  Task* saved = current;
  current = w->task;
  const LRESULT result = w->procedure(hwnd, message, wParam, lParam);
  current = saved;
  return result;
}

void PostQuitMessage(int exitCode) {
  Task& task = CurrentTask();
  task.quitPosted = true;
  task.quitCode = exitCode;
}
