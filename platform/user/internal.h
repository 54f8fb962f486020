// What the windowing layer keeps inside: classes, windows, tasks and their queues.
//
// Shared by the files of platform/user alone (and by its own tests); what the layer's other
// modules need of USER is declared in layer.h. Every public call looks its handle up here
// first and refuses a stale one.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/driver.h"
#include "platform/user/layer.h"
#include "platform/user/resource_table.h"
#include "platform/user/windows.h"

namespace win16 {

struct WindowClass {
  std::string name;
  WNDCLASS info{};
  bool builtin = false;
};

// A task: one program, with its own queue. The tests and the shell make further tasks in
// the same process; the layer runs them cooperatively.
struct Task {
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
};

// The geometry of a top-level window's frame around its client area.
struct NonClient {
  int border = 0, caption = 0, menu = 0;
};

// What an edit control holds beside its text: the selection, from where it began to the
// caret, and whether the mouse is selecting.
// Positions are byte offsets into the UTF-8 text, always between two characters.
struct EditState {
  int selectionStart = 0, selectionEnd = 0;
  bool dragging = false;
};

struct EditLimits {
  size_t bytes = 30000;  // EM_LIMITTEXT: what typing and pasting may make the text
  std::string pending;   // the first bytes of a character that is being typed byte by byte
};

struct Window {
  bool alive = true;
  HWND handle = nullptr;
  const WindowClass* windowClass = nullptr;
  WindowProcedure procedure = nullptr;
  DWORD style = 0;
  HWND parent = nullptr;  // a child's parent
  HWND owner = nullptr;   // a dialog's owner
  Task* task = nullptr;
  std::string text;
  RECT rect{};  // the window rectangle: on the screen, or a child's in its parent's client area
  NonClient frame;
  int controlId = 0;
  HMENU menu = nullptr;
  std::vector<WORD> extraWords;
  std::vector<std::pair<std::string, HANDLE>> properties;  // SetProp's, by name as given
  bool visible = false;
  bool enabled = true;
  bool maximized = false;      // a top-level window shown maximised
  bool minimized = false;      // a top-level window shown minimised (an icon)
  bool neverOnScreen = false;  // a window of the layer's own that is never put on the screen
  int sizeState = 0;           // SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED, as last reported
  bool needsPaint = false, needsErase = false;
  RECT invalid{};  // the part of the client waiting for WM_PAINT: the bounds of what was invalidated
  HWND lastFocus = nullptr;  // the child that had the focus when the frame lost it

  // A dialog's state.
  bool isDialog = false;
  DLGPROC dialogProcedure = nullptr;
  bool dialogEnded = false;
  int dialogResult = 0;
  std::string fontFace;
  int fontPoints = 0;
  int baseX = 0, baseY = 0;  // the dialog's base units, from its font
  bool alert = false;        // a message box: a screen reader's alert
  std::string description;   // an alert's text, as a screen reader reads it
  int progress = -1;         // SetWindowProgress's percentage, or -1
  std::string progressStatus;

  EditState edit;
  EditLimits editLimits;
  std::string iconName;  // an icon static's icon

  int surface = 0;  // the driver's surface, made when the window first becomes visible
};

// The window behind a handle, or nullptr when the handle is stale or foreign.
Window* WindowFromHandle(HWND hwnd);
std::vector<Window*> AllWindows();  // living ones, in creation order
std::vector<Window*> ChildrenOf(HWND parent);
HWND TopLevelOf(HWND hwnd);
// A frame the window manager activated: the layer's active window from now on, with the
// keyboard focus back where it last was inside it (the platform's WM_ACTIVATE default).
void FrameActivated(HWND frame);

Task& CurrentTask();
std::vector<Task*> AllTasks();

// The built-in classes: "BUTTON", "EDIT", "STATIC" and the dialogs' class.
const WindowClass* FindClass(LPCSTR name);
void RegisterBuiltinClasses();
inline constexpr const char* kDialogClass = "#32770";
LRESULT ButtonProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogWindowProcedure(HWND, UINT, WPARAM, LPARAM);

// Makes the window's surface (and its visible children's) when it has none.
void Realize(Window& window);
driver::Rect ClientOnScreen(const Window& window);
void SyncEdit(Window& window);
// An edit's text and selection as they were changed on the screen (by a screen reader):
// taken as typed text is, within the edit's limit, with its notifications.
void EditChangedOnScreen(HWND edit, const std::string& text, int selectionStart, int selectionEnd);
// The static that names a control, as the dialog manager's mnemonics find it: the last
// static before it, when the control is the first tab stop after that static; or nullptr.
const Window* LabelOf(const Window& control);
// Makes a top-level window fill the work area, before it is first shown.
void Maximize(Window& window);

// The client rectangle's size for a top-level window's rectangle.
NonClient FrameFor(DWORD style, bool hasMenu);

// The menu of a frame as the driver shows it.
std::vector<driver::MenuEntry> MenuEntries(HMENU menu);
int MenuHeight();

// Icons and cursors share one table of pictures (resource_table.cpp): a new entry gives its
// handle's value, and a handle its entry, or nullptr when it names none.
std::uintptr_t AddPicture(const driver::Picture& picture);
const driver::Picture* PictureOf(const void* handle);

// The window the mouse is over, whose cursor SetCursor sets.
void SetCursorWindow(HWND hwnd);

// The picture of an icon or cursor handle.
driver::Picture IconPicture(HICON icon);
driver::Picture CursorPicture(HCURSOR cursor);

// While a push button of a dialog has the focus, it is drawn as the default (Enter presses
// it); otherwise the dialog's default button is. Called as the focus moves.
void ShowDefaultButton(HWND dialog, HWND focus);

// Sends WM_COMMAND with a notification to a control's parent.
void Notify(Window& control, WORD code);

// The posted messages of all tasks: dispatches one message of a task other than the
// current, if any is waiting; true when it did.
bool DispatchOtherTask();

// The driver's events, as the layer turns them into messages (LayerEventSink, layer.h).
void InstallEventSink();

// The time a message carries: milliseconds of a steady clock.
DWORD MessageTime();

// Timers (timer.cpp). A window's timers go with it.
void KillTimersOf(HWND hwnd);
// Takes one WM_TIMER of the task's due timers that passes the filter, as GetMessage does.
bool TakeTimer(Task& task, MSG* msg, HWND hwnd, UINT low, UINT high);
// Milliseconds to the next timer of any task, or -1 without timers.
int NextTimerIn();
// Marks the whole window painted.
void ValidateWindow(HWND hwnd);
// Marks the whole client area for painting, erased first (an exposure, a new size).
void InvalidateWhole(Window& window);
// The program's icon of that name, or nullptr.
HICON FindProgramIcon(const std::string& name);

// The system font's metrics, for GetDialogBaseUnits and GetTextMetrics.
driver::FontMetrics SystemFontMetrics();
void DialogBaseUnits(const std::string& face, int points, int& x, int& y);

// The face the driver is given for a font name of the programs ("Helv", "System").
std::string FaceFor(const std::string& name);

}  // namespace win16
