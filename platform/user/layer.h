// What the layer's other modules use of USER beyond the programs' API (windows.h): the
// shell's Program Manager runs as a task of its own, the common dialogs wait as a modal loop
// does, and the test driver plays the user through the same event sink the display driver
// reports to. USER's own areas share internal.h, which nobody else includes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/driver.h"
#include "platform/user/windows.h"

namespace win16 {

// Tasks. Each program is a task with its own queue; a further task in this process (the
// shell's Program Manager, a test's server) owns the windows made while it is current.
struct Task;
Task* CreateTask();
void DestroyTask(Task* task);
void SetCurrentTask(Task* task);  // nullptr: the program's own task

// A window of the layer's own that is never put on the screen, whatever ShowWindow says
// (Program Manager's: the desktop's menu is its face here).
void KeepOffScreen(HWND hwnd);

// Waits as GetMessage does when nothing is queued: for the driver's input or a timer, or
// lets the test driver act. Modal loops that wait on something other than a message use it.
void WaitIdle();

// For the test driver.
//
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
