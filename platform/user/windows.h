// The windowing part of the layer as the programs use it: window classes and windows,
// messages and queues, dialogs and their controls, menus and accelerators, timers, cursors,
// message boxes, resources, and the program entry.
//
// Values are the platform's documented ones, and a call behaves as the platform's does
// unless its comment here says otherwise. What holds for every call:
//
// - Handles are small integers into the layer's tables; a stale or foreign handle gives the
//   failure value of the call (0, FALSE, NULL), never a crash.
// - Everything is lazy. A window is the layer's object; its picture on the screen is made
//   only when it first becomes visible, and the window system starts only then (or for a
//   message box), so a program that never shows a window never starts it.
// - Without a display (HaveDisplay) nothing is ever shown: windows live unseen, message
//   boxes are lines on standard error, and a wait for input that nothing can end (no timer,
//   no other task with work) ends the process with status 1 instead of waiting for ever.
// - Several tasks may live in one process (the shell's Program Manager, a test's servers);
//   while one waits for a message, the others' posted messages are dispatched and the
//   window system's input is taken: cooperative multitasking, as the programs expect.
#pragma once

#include <string>

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/kernel/wintypes.h"

WIN16_DECLARE_HANDLE(HWND);
WIN16_DECLARE_HANDLE(HMENU);
WIN16_DECLARE_HANDLE(HACCEL);
WIN16_DECLARE_HANDLE(HICON);
WIN16_DECLARE_HANDLE(HCURSOR);

// wParam keeps the platform's 16 bits; lParam and the results are as wide as a pointer, since
// they carry pointers (a text for WM_SETTEXT, the creation data) and pointers are 64 bits here.
using WPARAM = WORD;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;

// The platform calls this type WNDPROC; here that name is the converter's window procedure.
using WindowProcedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = void*;
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

inline constexpr WORD LOWORD(DWORD v) { return WORD(v & 0xffff); }
inline constexpr WORD HIWORD(DWORD v) { return WORD(v >> 16); }
inline constexpr LONG MAKELONG(WORD low, WORD high) { return LONG(DWORD(low) | (DWORD(high) << 16)); }
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(DWORD(MAKELONG(low, high))); }
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(std::uintptr_t(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return std::uintptr_t(name) < 0x10000; }

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD character;  // the layer's own: the character (a code point) a key-down types, for TranslateMessage
};
struct WNDCLASS {
  UINT style;
  WindowProcedure lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// Messages.
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                      WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
                      WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                      WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020, WM_NCCREATE = 0x0081,
                      WM_NCDESTROY = 0x0082, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                      WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                      WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
                      WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                      WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                      WM_USER = 0x0400;
// The DDE messages.
inline constexpr UINT WM_DDE_INITIATE = 0x03E0, WM_DDE_TERMINATE = 0x03E1, WM_DDE_ACK = 0x03E4,
                      WM_DDE_DATA = 0x03E5, WM_DDE_EXECUTE = 0x03E8;

// Window and class styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                       WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
                       WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                       WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                       WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                       WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008,
                      CS_BYTEALIGNWINDOW = 0x2000;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD ES_LEFT = 0x0000, ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000, BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD SS_LEFT = 0x0000, SS_ICON = 0x0003, SS_NOPREFIX = 0x0080;
inline constexpr int CW_USEDEFAULT = int(0x8000) - 0x10000;

// Control messages and notifications.
inline constexpr UINT EM_GETSEL = WM_USER + 0, EM_SETSEL = WM_USER + 1, EM_LIMITTEXT = WM_USER + 21;
inline constexpr UINT DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1;
inline constexpr WORD EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD DC_HASDEFID = 0x534B;

// WM_SIZE's kinds.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// Show states, window-word indexes, class-word indexes.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5,
                     SW_RESTORE = 9;
inline constexpr int GWL_WNDPROC = -4, GWW_ID = -12, GWL_STYLE = -16;

// Virtual keys.
inline constexpr WORD VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                      VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_END = 0x23, VK_HOME = 0x24,
                      VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E,
                      VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
                      VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79;

// Message boxes: buttons, icons and answers. A Yes/No box answers No to Esc and to its close
// box, and with MB_DEFBUTTON2 to Enter; without a display it answers No at once. A
// Yes/No/Cancel box answers Cancel to Esc, to its close box, and at once without a display.
inline constexpr UINT MB_OK = 0x0000, MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_TYPEMASK = 0x000F,
                      MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
                      MB_ICONASTERISK = 0x0040, MB_ICONMASK = 0x00F0, MB_DEFBUTTON2 = 0x0100;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// Stock cursors and icons.
inline LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);

// Accelerators.
inline constexpr BYTE FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

// Window classes.
ATOM RegisterClass(const WNDCLASS* wndClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wndClass);

// Windows. CreateWindow makes the layer's window and sends WM_CREATE; nothing is shown
// before ShowWindow (or WS_VISIBLE). FindWindow looks at the top-level windows of every task
// of this process; there are no windows of other processes.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int showState);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
void GetClientRect(HWND hwnd, RECT* rect);
void GetWindowRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HWND GetParent(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND FindWindow(LPCSTR className, LPCSTR windowName);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// A window's properties: data of the program's own kept with the window under a name (a
// pointer to its state, say), which go with the window. GetProp gives nullptr for none.
WIN16_DECLARE_HANDLE(HANDLE);
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WindowProcedure procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Messages and queues. HWND_BROADCAST reaches every top-level window of every task.
// GetMessage dispatches the other tasks' posted messages while this task has none, as said
// above. PostMessage to no window posts to the task itself. SendMessage to another task's
// window runs its procedure at once, with that task current while it does.
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(std::uintptr_t(0xffff));
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Painting: a window's device contexts, and the requests that make WM_PAINT. Every visible
// window has a picture of its own that its device contexts draw into; ReleaseDC and
// EndPaint put what was drawn on the screen at once, so that drawing done while no
// messages are dispatched (outside WM_PAINT) is seen immediately.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
void UpdateWindow(HWND hwnd);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Timers: WM_TIMER comes when the queue is otherwise empty, once however many were due.
UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND hwnd, UINT id);

// Dialogs from the program's templates. A procedure instance is the procedure itself. The
// dialog's base units come from its font as the window system measures it (the system
// font's fixed metrics without a display).
FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE instance);
void FreeProcInstance(FARPROC procedure);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure);
// The same, with `init` as WM_INITDIALOG's lParam.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM init);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LONG GetDialogBaseUnits();

// Menus and accelerators. An accelerator that asks for Shift or Ctrl never matches: the
// layer reports no Shift or Ctrl state with its keys.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL DestroyMenu(HMENU menu);
HMENU GetMenu(HWND hwnd);
// A menu item's check mark, by command (MF_BYCOMMAND): CheckMenuItem sets or clears it and
// gives the state it had, GetMenuState gives it (MF_CHECKED or MF_UNCHECKED); both give -1
// for a menu without that item.
inline constexpr UINT MF_BYCOMMAND = 0x0000, MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008,
                      MF_BYPOSITION = 0x0400;
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// Resources: strings, icons, cursors; the cursor on the screen and the mouse capture. The
// capture grabs the mouse for the window's top-level frame on the screen.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

// Shows `text` in a modal box with `caption` (the program's name when null) and waits for
// OK; gives the button pressed. Where there is no display the box is one line on standard
// error, "caption: text", answered OK at once.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The program's entry, which the layer's main calls: the instance, the previous instance
// (null for the first running instance), the command line without the program's name, and
// the initial show state. Its result is the process's exit status.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);

namespace win16 {

// True when windows can be shown: an X display that completes the toolkit's handshake, a
// Wayland compositor the toolkit can speak to, or Qt's offscreen platform when
// QT_QPA_PLATFORM names it (the tests draw there). Anything else counts as none: a platform
// that takes over the console (linuxfb, eglfs) or serves the windows on a network port
// (vnc) puts no window on the user's display. Without one the programs run headless: message boxes are lines
// on standard error, and a program that would wait for a user ends with a nonzero status instead.
bool HaveDisplay();

// The toolkit's platform that shows the windows ("xcb", "wayland", or "offscreen" when
// QT_QPA_PLATFORM names it), or null when there is no display.
const char* DisplayPlatform();

// Starts the toolkit on that display, once; false when there is none.
bool StartDisplay();

// What a window that draws its progress itself (the installer's gauge) tells a screen
// reader, which cannot read a drawing: the status it shows, and the percentage done, as the
// value of a progress indicator in its client area. A percentage below 0 takes it away.
void SetWindowProgress(HWND window, const std::string& status, int percentage);

}  // namespace win16
