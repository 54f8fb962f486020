// Timers: SetTimer and KillTimer, and the WM_TIMER that the wait for the next message takes
// from a due timer.
#include <chrono>

#include "platform/user/internal.h"

namespace win16 {
namespace {

struct Timer {
  HWND hwnd;
  UINT id;
  UINT milliseconds;
  TIMERPROC procedure;
  Task* task;
  std::chrono::steady_clock::time_point due;
};
std::vector<Timer> timers;

}  // namespace

// One WM_TIMER for a due timer, however many periods passed: the platform coalesces them.
bool TakeTimer(Task& task, MSG* msg, HWND hwnd, UINT low, UINT high) {
  if (!(low == 0 && high == 0) && (WM_TIMER < low || WM_TIMER > high)) return false;
  const auto now = std::chrono::steady_clock::now();
  for (Timer& t : timers) {
    if (t.task != &task || t.due > now) continue;
    if (hwnd && t.hwnd != hwnd) continue;
    t.due = now + std::chrono::milliseconds(t.milliseconds);
    *msg = MSG{t.hwnd, WM_TIMER, WPARAM(t.id), LPARAM(std::uintptr_t(t.procedure)), MessageTime(), {0, 0}, 0};
    return true;
  }
  return false;
}

// Milliseconds to the next timer of any task, or -1 without timers.
int NextTimerIn() {
  if (timers.empty()) return -1;
  auto next = timers.front().due;
  for (const Timer& t : timers) next = std::min(next, t.due);
  const auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count();
  return wait < 0 ? 0 : int(wait);
}

void KillTimersOf(HWND hwnd) {
  std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && hwnd; });
}

}  // namespace win16

using namespace win16;

UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC procedure) {
  if (hwnd && !WindowFromHandle(hwnd)) return 0;
  if (!hwnd) {
    static UINT next = 1;
    id = next++;
  }
  KillTimer(hwnd, id);
  timers.push_back({hwnd, id, milliseconds, procedure, &CurrentTask(),
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  const size_t before = timers.size();
  std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (timers.size() == before) return FALSE;
  // A WM_TIMER already taken from the timer stays; one still queued for it is dropped.
  Task& task = CurrentTask();
  std::erase_if(task.queue,
                [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; });
  return TRUE;
}
