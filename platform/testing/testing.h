// The test driver: runs a program's entry in the test's process and plays the user.
//
// A test gives a script of steps; each step runs when the program has nothing to do and
// would wait for its user, and may press keys, choose menu commands, click, and read what
// the windows show. Input goes in exactly where the display driver would put it. A program
// that waits again when the script is over fails the test.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/user/layer.h"
#include "platform/user/resource_table.h"
#include "platform/user/testing.h"
#include "platform/user/windows.h"

namespace win16::testing {

using Step = std::function<void()>;
using Entry = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

// Runs `entry` with `commandLine` and the program's resources, playing `steps`; gives the
// entry's result. `laterInstance` starts it as a second instance of the program would be.
int RunProgram(Entry entry, const ResourceTable& resources, const std::string& commandLine,
               std::vector<Step> steps, bool laterInstance = false);

// Runs the steps against windows the test made itself, until the last step has run.
void RunSteps(std::vector<Step> steps);

// A step that waits, while the program goes on (its timers run), until `condition` holds,
// then runs `then`. A program that waits for a timer would otherwise take the next step too
// early.
Step WaitFor(std::function<bool()> condition, Step then);

// The title of the active window, or "" when none is active.
std::string ActiveTitle();

// Input, as the display driver reports it.
void PressKey(WORD virtualKey, char32_t character = 0, bool shift = false,
              bool alt = false);         // down and up, to the focus
void TypeText(const std::string& text);  // each character (UTF-8), to the focus
void ChooseMenuCommand(HWND frame, int command);
void ClickButton(HWND button);
void ClickAt(HWND hwnd, int x, int y);                  // a left click at client coordinates of a window
void DragAcross(HWND hwnd, int fromX, int toX, int y);  // the left button held from one x to another
void DoubleClickAt(HWND hwnd, int x, int y);
void CloseBox(HWND frame);  // the frame's close box (or the system menu's Close)
void SetClipboard(const std::string& text);

// On the screen, through the window system: a key pressed where it sends it (the menus take
// theirs), and the window manager resizing, minimising, maximising or restoring a frame.
void PressKeyOnScreen(WORD virtualKey, bool alt = false);
void ResizeOnScreen(HWND frame, int width, int height);
void SetStateOnScreen(HWND frame, int showState);  // SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_RESTORE

// What the windows show.
std::string TextOf(HWND hwnd);
std::pair<int, int> SelectionOf(HWND edit);
COLORREF ClientPixel(HWND frame, int x, int y);  // from the frame's backing image
int ScreenPaints(HWND frame);                    // how often the frame's picture has been put on the screen
bool DrawnAsDefault(HWND button);
int OpenMenuOf(HWND frame);  // the index of the frame's selected menu, -1 for none
bool HelpViewerShown();

// What a test before this one in the program may have left in the layer goes: the message
// boxes in the history, and the help viewer if it is open.
void ForgetEarlierTests();

// The message box that is open now, or nullptr; and all boxes shown since the test began.
const MessageBoxRecord* OpenMessageBox();
const std::vector<MessageBoxRecord>& MessageBoxes();

}  // namespace win16::testing
