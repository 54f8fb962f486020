// What the layer's other modules use of USER beyond the programs' API (windows.h): the
// shell's Program Manager runs as a task of its own, and the common dialogs wait as a modal
// loop does. What the test driver uses is in testing.h; USER's own areas share internal.h,
// which nobody else includes.
#pragma once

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

}  // namespace win16
