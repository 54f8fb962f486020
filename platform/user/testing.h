// What USER offers the test driver and the tests and nothing else: the driver plays the
// user through the same event sink the display driver reports to, runs its steps when the
// program would wait, and reads what the windows and the message boxes show. The programs
// never call these.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/driver.h"
#include "platform/user/windows.h"

namespace win16 {

// Called when the program has nothing to do and would wait for the user: the test driver
// runs its next step here. It gives false when it has no step left.
using IdleHook = std::function<bool()>;
void SetIdleHook(IdleHook hook);
// The driver's events as the layer turns them into messages; the test driver reports its
// input through the same calls.
const driver::EventSink& LayerEventSink();
// The driver's surface that shows a window (0 while it has none), and an edit's selection
// ({-1, -1} for a window that is none).
int SurfaceOfWindow(HWND hwnd);
std::pair<int, int> EditSelection(HWND edit);

// What the message boxes showed.
struct MessageBoxRecord {
  HWND owner;
  std::string caption;  // as given; empty for none
  std::string text;
  UINT icon;  // MB_ICONEXCLAMATION and the others, or 0
  HWND box;   // the box's window while it is open
};
const std::vector<MessageBoxRecord>& OpenMessageBoxes();
const std::vector<MessageBoxRecord>& MessageBoxHistory();
void ClearMessageBoxHistory();

}  // namespace win16
