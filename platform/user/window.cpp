// Window classes and windows: creation, destruction, geometry, text, focus, and showing
// them through the driver when they first become visible.
#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/user/internal.h"
#include "platform/user/testing.h"

namespace win16 {
namespace {

// Each class sits in its own heap block, so the WindowClass pointers that windows keep stay valid
// while the vector grows.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}

// Slots are never reused, so that a stale handle always finds a dead window.
std::vector<std::unique_ptr<Window>>& Windows() {
  static std::vector<std::unique_ptr<Window>> windows;
  return windows;
}

// Both may briefly name a dead window, so GetFocus and GetActiveWindow check them through
// WindowFromHandle before giving them out. DestroyWindow clears them when it destroys the window
// they name.
HWND focusWindow = nullptr;
HWND activeWindow = nullptr;

bool SameName(const std::string& a, LPCSTR b) { return b && EqualsIgnoringAsciiCase(a, b); }

// A class given by number gets a text name of '#' and the decimal number, so 32770 becomes
// "#32770" and is compared like any other name.
std::string ClassNameOf(LPCSTR name) {
  std::string text;
  if (IS_INTRESOURCE(name))
    text.append(1, '#').append(std::to_string(std::uintptr_t(name)));
  else
    text.append(name);
  return text;
}

bool IsTopLevel(const Window& w) { return !(w.style & WS_CHILD); }

}  // namespace

// Handle n stands for slot n - 1, which leaves 0 free for "no window". A window procedure may
// destroy any window, so code that sends a message must look the handle up again before it relies
// on the window being alive.
Window* WindowFromHandle(HWND hwnd) {
  const std::uintptr_t index = std::uintptr_t(hwnd);
  if (index == 0 || index > Windows().size()) return nullptr;
  Window* w = Windows()[index - 1].get();
  return w->alive ? w : nullptr;
}

// The list is a snapshot in creation order. Callers may destroy windows while walking it: the
// Window objects stay allocated, though an entry may be dead by the time it is reached.
std::vector<Window*> AllWindows() {
  std::vector<Window*> all;
  for (const auto& w : Windows())
    if (w->alive) all.push_back(w.get());
  return all;
}

// Creation order matters here, since LabelOf pairs a static with the edit that follows it.
std::vector<Window*> ChildrenOf(HWND parent) {
  std::vector<Window*> children;
  for (const auto& w : Windows())
    if (w->alive && w->parent == parent && (w->style & WS_CHILD)) children.push_back(w.get());
  return children;
}

// Climbs while the window is a child with a live parent. A top-level window gives itself, and a
// dead or null handle gives nullptr.
HWND TopLevelOf(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  while (w && (w->style & WS_CHILD) && WindowFromHandle(w->parent)) w = WindowFromHandle(w->parent);
  return w ? w->handle : nullptr;
}

// The built-in classes are registered before the search, so they are found on the first call, and
// RegisterClass, which searches here first, refuses a program's class of the same name in any
// letter case.
const WindowClass* FindClass(LPCSTR name) {
  RegisterBuiltinClasses();
  const std::string wanted = ClassNameOf(name);
  for (const auto& c : Classes())
    if (SameName(c->name, wanted.c_str())) return c.get();
  return nullptr;
}

void RegisterBuiltinClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  const struct {
    const char* name;
    WindowProcedure procedure;
  } builtins[] = {{"BUTTON", ButtonProcedure},
                  {"EDIT", EditProcedure},
                  {"STATIC", StaticProcedure},
                  {kDialogClass, DialogWindowProcedure}};
  for (const auto& b : builtins) {
    auto c = std::make_unique<WindowClass>();
    c->name = b.name;
    c->info.lpfnWndProc = b.procedure;
    c->builtin = true;
    Classes().push_back(std::move(c));
  }
}

// Children get no frame, so their rectangle is their client area. WS_CAPTION is made of two bits,
// WS_BORDER and WS_DLGFRAME, hence the comparison with the whole mask: a window with only one of
// them has a border but no caption.
NonClient FrameFor(DWORD style, bool hasMenu) {
  NonClient frame;
  if (style & WS_CHILD) return frame;
  if (style & WS_THICKFRAME)
    frame.border = 4;
  else if ((style & WS_DLGFRAME) || (style & DS_MODALFRAME))
    frame.border = 4;
  else if (style & WS_BORDER)
    frame.border = 1;
  if ((style & WS_CAPTION) == WS_CAPTION) frame.caption = 20;
  if (hasMenu) frame.menu = MenuHeight();
  return frame;
}

// A child's rect is relative to its parent's client area, a top-level window's to the screen. A
// captioned window at {100, 50, 500, 350} without a menu has border 4 and caption 20, so its
// client is {104, 74, 496, 346}, 392 by 272.
driver::Rect ClientOnScreen(const Window& w) {
  if (!IsTopLevel(w)) {
    POINT origin{0, 0};
    ClientToScreen(w.handle, &origin);
    return {origin.x, origin.y, origin.x + (w.rect.right - w.rect.left),
            origin.y + (w.rect.bottom - w.rect.top)};
  }
  const NonClient& f = w.frame;
  return {w.rect.left + f.border, w.rect.top + f.border + f.caption + f.menu, w.rect.right - f.border,
          w.rect.bottom - f.border};
}

// A frame's surface covers its menu bar and its client area.
static driver::Rect FrameSurfaceRect(const Window& w) {
  driver::Rect r = ClientOnScreen(w);
  r.top -= w.frame.menu;
  return r;
}

// Gives a window its driver surface, then does the same for its visible children. It does nothing
// for a window that already has one, so ShowWindow can call it on each showing. Hidden children
// wait until they are shown themselves.
void Realize(Window& w) {
  if (w.surface || w.neverOnScreen || !StartDisplay()) return;
  InstallEventSink();
  driver::SurfaceSpec spec;
  spec.owner = std::uintptr_t(w.handle);
  spec.text = w.text;
  spec.fontFace = FaceFor(w.fontFace);
  spec.fontPoints = w.fontPoints;
  if (IsTopLevel(w)) {
    spec.kind = driver::SurfaceKind::Frame;
    spec.rect = FrameSurfaceRect(w);
    spec.dialog = w.isDialog;
    spec.alert = w.alert;
    spec.description = w.description;
    // The buttons and the border the window manager offers are the ones the styles name.
    spec.caption = (w.style & WS_CAPTION) == WS_CAPTION;
    spec.closeBox = w.style & WS_SYSMENU;
    spec.minimizeBox = !w.isDialog && (w.style & WS_MINIMIZEBOX) && spec.caption;
    spec.maximizeBox = !w.isDialog && (w.style & WS_MAXIMIZEBOX) && spec.caption;
    spec.sizable = w.style & WS_THICKFRAME;
    spec.maximized = w.maximized;
    // The owner may be a child control, so its top-level window is taken. A dialog is modal only
    // to an owner that is visible and has a surface; otherwise it opens as an independent frame.
    if (Window* owner = WindowFromHandle(TopLevelOf(w.owner)); owner && owner->visible && owner->surface) {
      spec.ownerFrame = owner->surface;
      spec.modal = w.isDialog;
    }
    if (w.windowClass) spec.icon = IconPicture(w.windowClass->info.hIcon);
    w.surface = driver::CreateSurface(spec);
    if (w.menu) driver::SetMenu(w.surface, MenuEntries(w.menu), w.frame.menu);
    // Progress may have been set before there was a surface to show it; it is handed over now. A
    // negative value means none.
    if (w.progress >= 0) driver::SetSurfaceProgress(w.surface, w.progressStatus, w.progress);
  } else {
    Window* top = WindowFromHandle(TopLevelOf(w.handle));
    if (!top) return;
    Realize(*top);
    if (!top->surface) return;
    const std::string cls = w.windowClass ? w.windowClass->name : "";
    spec.parent = top->surface;
    spec.rect = {w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
    Window* dialog = WindowFromHandle(w.parent);
    // Controls are drawn in their parent's font, not in one of their own.
    if (dialog) spec.fontFace = FaceFor(dialog->fontFace), spec.fontPoints = dialog->fontPoints;
    // The name compared is the one the class was registered with, not the caller's spelling, so a
    // control created as "edit" still matches. The low four bits of the style hold the kind of
    // button or static.
    if (cls == "EDIT")
      spec.kind = driver::SurfaceKind::Edit;
    else if (cls == "BUTTON")
      spec.kind = driver::SurfaceKind::Button, spec.defaultButton = (w.style & 0xF) == BS_DEFPUSHBUTTON;
    else if ((w.style & 0xF) == SS_ICON)
      spec.kind = driver::SurfaceKind::Icon, spec.icon = IconPicture(FindProgramIcon(w.iconName));
    else
      spec.kind = driver::SurfaceKind::Static, spec.noPrefix = w.style & SS_NOPREFIX;
    w.surface = driver::CreateSurface(spec);
    // The spec carries the text but not the selection, so both are sent once the surface exists.
    if (spec.kind == driver::SurfaceKind::Edit) SyncEdit(w);
  }
  for (Window* child : ChildrenOf(w.handle))
    if (child->visible) Realize(*child);
  // Labels are linked in a second pass, because linking needs the surfaces of both the edit and
  // its static, which the loop above creates.
  if (IsTopLevel(w)) {
    for (Window* child : ChildrenOf(w.handle)) {
      if (!child->visible || !child->surface) continue;
      if (const Window* label = LabelOf(*child); label && label->surface)
        driver::SetSurfaceLabel(child->surface, label->surface);
      driver::ShowSurface(child->surface, true);
    }
  }
}

// The values are kept even without a surface, and Realize passes them on later. An unchanged
// status and percentage are not sent to the driver again.
void SetWindowProgress(HWND hwnd, const std::string& status, int percentage) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || (w->progress == percentage && w->progressStatus == status)) return;
  w->progress = std::max(percentage, -1);
  w->progressStatus = status;
  if (w->surface) driver::SetSurfaceProgress(w->surface, status, w->progress);
}

// Walks the siblings in creation order up to the edit, remembering the latest text static. With a
// static, edit A and edit B in that order, A gets the static; B gets none if A is a visible,
// enabled tab stop, but gets the static if A is disabled.
const Window* LabelOf(const Window& control) {
  const bool edit = control.windowClass && control.windowClass->name == "EDIT";
  if (!edit || !control.parent) return nullptr;
  const Window* label = nullptr;
  for (const Window* sibling : ChildrenOf(control.parent)) {
    if (sibling == &control) return label;
    if (sibling->windowClass && sibling->windowClass->name == "STATIC" && (sibling->style & 0xF) != SS_ICON)
      label = sibling;
    else if ((sibling->style & WS_TABSTOP) && sibling->visible && sibling->enabled)
      label = nullptr;  // a static names only the first tab stop after it
  }
  return nullptr;
}

// What a top-level window covered, added to the update region of the program's other
// windows beneath it, as the platform does when a window is hidden or destroyed: their next
// paint, or UpdateWindow, erases it with their class background. The installer's backdrop
// dispatches no paint while it copies, and its gauge's next redraw clears where the dialog
// stood.
// `covered` is where it stood on the screen, the window manager's frame included.
void Uncover(const Window& gone, const driver::Rect& covered) {
  for (Window* w : AllWindows()) {
    if (w == &gone || !w->visible || !IsTopLevel(*w) || w->minimized) continue;
    const driver::Rect client = ClientOnScreen(*w);
    // The overlap is moved into the client coordinates that InvalidateRect takes. With covered
    // {100, 100, 300, 200} and client {50, 80, 250, 400}, r is {50, 20, 200, 120}. Windows that do
    // not overlap give an empty r and are left alone.
    const RECT r{std::max(covered.left, client.left) - client.left,
                 std::max(covered.top, client.top) - client.top,
                 std::min(covered.right, client.right) - client.left,
                 std::min(covered.bottom, client.bottom) - client.top};
    if (r.right > r.left && r.bottom > r.top) InvalidateRect(w->handle, &r, TRUE);
  }
}

// A new top-level window that would not fit the work area is moved onto it, and made
// smaller where it is larger, as the platform keeps new windows on the screen (at a large
// scale the screen holds fewer of our pixels).
void FitOnScreen(Window& w) {
  if (!StartDisplay()) return;
  const driver::Rect area = driver::WorkArea();
  RECT r = w.rect;
  // The size is cut first so that the upper bounds given to std::clamp below cannot fall under the
  // lower ones, which it requires. On a work area of 1024 by 768, a window at {900, 700, 1300,
  // 1000} keeps its 400 by 300 and moves to {624, 468, 1024, 768}.
  const LONG width = std::min(r.right - r.left, LONG(area.Width())),
             height = std::min(r.bottom - r.top, LONG(area.Height()));
  const LONG left = std::clamp(r.left, LONG(area.left), LONG(area.right) - width);
  const LONG top = std::clamp(r.top, LONG(area.top), LONG(area.bottom) - height);
  if (left == r.left && top == r.top && width == r.right - r.left && height == r.bottom - r.top) return;
  const bool resized = width != r.right - r.left || height != r.bottom - r.top;
  // The new place is stored before the messages go out, so a handler that asks for the client area
  // gets the new one.
  w.rect = {left, top, left + width, top + height};
  const driver::Rect client = ClientOnScreen(w);
  SendMessage(w.handle, WM_MOVE, 0, MAKELPARAM(WORD(client.left), WORD(client.top)));
  if (resized) SendMessage(w.handle, WM_SIZE, 0, MAKELPARAM(WORD(client.Width()), WORD(client.Height())));
}

// A maximised window fills the screen's work area with its client and menu, from its
// first paint; the window manager then fits it exactly and says so (WM_SIZE).
void Maximize(Window& w) {
  w.maximized = true;
  if (!StartDisplay()) return;
  const driver::Rect area = driver::WorkArea();
  const NonClient& f = w.frame;
  // The border and caption are pushed outside the work area so that the menu and client fill it.
  // With area {0, 0, 1024, 768}, border 4 and caption 20, the rect is {-4, -24, 1028, 772}.
  w.rect = {area.left - f.border, area.top - f.border - f.caption, area.right + f.border,
            area.bottom + f.border};
}

void SyncEdit(Window& w) {
  if (w.surface) driver::SetEditState(w.surface, w.text, w.edit.selectionStart, w.edit.selectionEnd);
}

}  // namespace win16

using namespace win16;

ATOM RegisterClass(const WNDCLASS* wndClass) {
  if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc) return 0;
  // Names are unique without regard to letter case; a second registration fails and the first
  // class stays as it was.
  if (const WindowClass* existing = FindClass(wndClass->lpszClassName); existing) return 0;
  auto c = std::make_unique<WindowClass>();
  c->name = ClassNameOf(wndClass->lpszClassName);
  // This is a shallow copy: lpszMenuName remains the caller's pointer and is read whenever
  // CreateWindow falls back on the class menu, so it must outlive the class.
  c->info = *wndClass;
  c->info.lpszClassName = nullptr;  // the name is kept in `name`
  Classes().push_back(std::move(c));
  return ATOM(Classes().size());
}

// Windows point straight at their class, so it can be freed only when no live window uses it. The
// built-in classes cannot be removed.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  const WindowClass* c = FindClass(className);
  if (!c || c->builtin) return FALSE;
  for (Window* w : AllWindows())
    if (w->windowClass == c) return FALSE;  // still in use
  auto& classes = Classes();
  classes.erase(std::remove_if(classes.begin(), classes.end(), [&](const auto& p) { return p.get() == c; }),
                classes.end());
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wndClass) {
  const WindowClass* c = FindClass(className);
  if (!c || !wndClass) return FALSE;
  *wndClass = c->info;
  // The stored info has no name pointer, so the caller gets back the one it passed in.
  wndClass->lpszClassName = className;
  return TRUE;
}

// The window enters the table first, then hears WM_NCCREATE and WM_CREATE, and is shown last.
// Either message can refuse the creation, with 0 or -1 respectively, and the half-made window then
// goes through DestroyWindow, so its procedure also sees WM_DESTROY and WM_NCDESTROY.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  const WindowClass* c = FindClass(className);
  if (!c) return nullptr;
  if ((style & WS_CHILD) && !WindowFromHandle(parent)) return nullptr;
  auto owned = std::make_unique<Window>();
  Window& w = *owned;
  // The move leaves `owned` empty, but `w` still refers to the same heap object. It stays good
  // even when WM_CREATE creates children and the vector grows.
  Windows().push_back(std::move(owned));
  w.handle = reinterpret_cast<HWND>(std::uintptr_t(Windows().size()));
  w.windowClass = c;
  w.procedure = c->info.lpfnWndProc;
  // Visibility lives in `visible` alone. WS_VISIBLE is kept out of the stored style, and
  // GetWindowLong adds it back.
  w.style = style & ~WS_VISIBLE;
  w.task = &CurrentTask();
  w.text = windowName ? windowName : "";
  // The class counts extra bytes, the window stores 16-bit words, rounded up: 5 bytes give 3
  // words, and 0 or a negative count gives none.
  w.extraWords.assign(size_t(std::max(0, c->info.cbWndExtra) + 1) / 2, 0);
  if (style & WS_CHILD) {
    w.parent = parent;
    // For a child the menu argument carries the control's number, which is why DestroyWindow does
    // not destroy a child's menu.
    w.controlId = int(std::uintptr_t(menu));
  } else {
    w.owner = parent;
    w.menu = menu;
    if (!w.menu && c->info.lpszMenuName) w.menu = LoadMenu(instance, c->info.lpszMenuName);
  }
  w.frame = FrameFor(style, w.menu != nullptr);
  // A default x overrides y as well, and a default width overrides the height.
  if (x == CW_USEDEFAULT) x = 0, y = 0;
  if (width == CW_USEDEFAULT) width = 400, height = 300;
  w.rect = {x, y, x + width, y + height};
  const HWND hwnd = w.handle;

  // This lives on the stack, so a window procedure may use the pointer only while it handles the
  // two creation messages.
  CREATESTRUCT create{param, instance, menu,        parent,     height,    width,
                      y,     x,        LONG(style), windowName, className, 0};
  if (!SendMessage(hwnd, WM_NCCREATE, 0, LPARAM(std::uintptr_t(&create)))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (SendMessage(hwnd, WM_CREATE, 0, LPARAM(std::uintptr_t(&create))) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The WM_CREATE handler may have destroyed its own window and still returned success.
  if (!WindowFromHandle(hwnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// The order is visible to programs: owned windows go, the window is hidden, WM_DESTROY arrives
// while the children still exist, and WM_NCDESTROY arrives after they are gone. Only then are the
// surface, menu, capture and timers released.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return FALSE;
  // Owned windows and children go first, as the platform destroys them.
  for (Window* other : AllWindows())
    if (other->owner == hwnd) DestroyWindow(other->handle);
  // Hiding first lets Uncover invalidate what lay beneath while the surface still exists to tell
  // where it stood.
  if (w->visible) ShowWindow(hwnd, SW_HIDE);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  for (Window* child : ChildrenOf(hwnd)) DestroyWindow(child->handle);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  // A handler may have called DestroyWindow on this same window; the inner call then did the
  // cleanup, and doing it twice would free the surface and menu again.
  w = WindowFromHandle(hwnd);
  if (!w) return TRUE;
  if (w->surface) driver::DestroySurface(w->surface);
  if (w->menu && !(w->style & WS_CHILD)) DestroyMenu(w->menu);
  if (focusWindow == hwnd) focusWindow = nullptr;
  if (activeWindow == hwnd) activeWindow = nullptr;
  if (GetCapture() == hwnd) ReleaseCapture();
  KillTimersOf(hwnd);
  // The object stays in its slot and only stops being found, so pointers held by callers further
  // up the stack can still be read.
  w->alive = false;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WindowFromHandle(hwnd) ? TRUE : FALSE; }

// Returns whether the window was visible before, not whether the call succeeded. Minimising and
// restoring are handled first, because they also apply to a window that is already visible and
// would otherwise leave at the early return.
BOOL ShowWindow(HWND hwnd, int showState) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return FALSE;
  const bool was = w->visible;
  const bool show = showState != SW_HIDE;
  if (IsTopLevel(*w) && show) {
    const bool minimize = showState == SW_SHOWMINIMIZED;
    const bool restore = showState == SW_RESTORE || showState == SW_SHOWNORMAL;
    if ((minimize && !w->minimized) || (restore && w->minimized)) {
      w->minimized = minimize;
      if (w->surface && was) driver::SetFrameState(w->surface, minimize ? 1 : 0);
    }
  }
  if (show == was) return was;
  SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
  w = WindowFromHandle(hwnd);
  if (!w) return was;
  w->visible = show;
  if (show) {
    // The whole client is marked for painting and erasing on each change from hidden to shown.
    InvalidateWhole(*w);
    // The place is adjusted only while there is no surface yet, so a window that is hidden and
    // shown again stays where the user left it.
    if (IsTopLevel(*w) && !w->surface && (showState == SW_SHOWMAXIMIZED || (w->style & WS_MAXIMIZE)))
      Maximize(*w);
    else if (IsTopLevel(*w) && !w->surface && !w->neverOnScreen)
      FitOnScreen(*w);
    // Fitting may have sent WM_MOVE and WM_SIZE, whose handlers can destroy the window.
    w = WindowFromHandle(hwnd);
    if (!w) return was;
    Realize(*w);
    if (w->surface) driver::ShowSurface(w->surface, true);
    if (IsTopLevel(*w)) SetActiveWindow(hwnd);
  } else if (w->surface) {
    // The frame's place is asked for before the surface is hidden. Only top-level windows uncover
    // others.
    const driver::Rect covered = IsTopLevel(*w) ? driver::FrameOnScreen(w->surface) : driver::Rect{};
    driver::ShowSurface(w->surface, false);
    if (IsTopLevel(*w)) Uncover(*w, covered);
  }
  return was;
}

BOOL IsIconic(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w && w->minimized;
}

BOOL IsWindowVisible(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w && w->visible;
}

// The result tells whether the window was disabled before, so a caller can put the old state back.
// Only a top-level window has its input blocked at the driver.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = !w->enabled;
  w->enabled = enable != FALSE;
  if (w->surface && IsTopLevel(*w)) driver::BlockInput(w->surface, !w->enabled);
  SendMessage(hwnd, WM_ENABLE, enable, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w && w->enabled;
}

// Text goes through messages, so a window procedure can handle it its own way; DefWindowProc
// stores and returns the plain text.
void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, LPARAM(std::uintptr_t(text))); }

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(std::min(size, 0xffff)), LPARAM(std::uintptr_t(buffer))));
}

int GetWindowTextLength(HWND hwnd) { return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

void GetClientRect(HWND hwnd, RECT* rect) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w || !rect) return;
  const driver::Rect client = ClientOnScreen(*w);
  *rect = {0, 0, client.Width(), client.Height()};
}

void GetWindowRect(HWND hwnd, RECT* rect) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w || !rect) return;
  if (IsTopLevel(*w)) {
    *rect = w->rect;
    return;
  }
  const driver::Rect r = ClientOnScreen(*w);
  *rect = {r.left, r.top, r.right, r.bottom};
}

// Adds each child's offset on the way up, then the client origin of the top-level window. For a
// child at {10, 20} in a client that starts at {104, 74}, the point {0, 0} becomes {114, 94}.
void ClientToScreen(HWND hwnd, POINT* point) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w || !point) return;
  if (IsTopLevel(*w)) {
    const driver::Rect client = ClientOnScreen(*w);
    point->x += client.left, point->y += client.top;
    return;
  }
  point->x += w->rect.left, point->y += w->rect.top;
  ClientToScreen(w->parent, point);
}

// The mapping is a pure shift, so subtracting the mapped origin reverses it. For a dead window the
// origin stays zero and the point is unchanged.
void ScreenToClient(HWND hwnd, POINT* point) {
  if (!point) return;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  point->x -= origin.x, point->y -= origin.y;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  // For a top-level window this is the outer size, frame included; the surface below receives only
  // the menu and client part of it.
  w->rect = {x, y, x + width, y + height};
  if (w->surface)
    driver::SetSurfaceRect(w->surface,
                           IsTopLevel(*w) ? FrameSurfaceRect(*w) : driver::Rect{x, y, x + width, y + height});
  const driver::Rect client = ClientOnScreen(*w);
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(client.left), WORD(client.top)));
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(WORD(client.Width()), WORD(client.Height())));
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
}

// A top-level window answers with its owner, as it has no parent.
HWND GetParent(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetFocus(HWND hwnd) {
  const HWND previous = focusWindow;
  if (hwnd && !WindowFromHandle(hwnd)) return nullptr;
  if (previous == hwnd) return previous;
  // The new focus is stored before either message, so GetFocus inside a WM_KILLFOCUS handler
  // already gives the new window. That handler may also destroy it, hence the fresh lookup before
  // WM_SETFOCUS.
  focusWindow = hwnd;
  if (WindowFromHandle(previous)) SendMessage(previous, WM_KILLFOCUS, WPARAM(std::uintptr_t(hwnd)), 0);
  if (Window* w = WindowFromHandle(hwnd)) {
    // Remembered for FocusInsideActive, which returns the focus to this control when the frame
    // becomes active again.
    if (Window* top = WindowFromHandle(TopLevelOf(hwnd)); top && top->handle != hwnd) top->lastFocus = hwnd;
    if (w->surface) driver::FocusSurface(w->surface);
    SendMessage(hwnd, WM_SETFOCUS, WPARAM(std::uintptr_t(previous)), 0);
  }
  return previous;
}

HWND GetFocus() { return WindowFromHandle(focusWindow) ? focusWindow : nullptr; }

namespace win16 {
namespace {

// The focus goes back to where it was in the active window, or to the window itself.
void FocusInsideActive() {
  Window* top = WindowFromHandle(activeWindow);
  if (!top) return;
  const HWND inside = WindowFromHandle(top->lastFocus) ? top->lastFocus : activeWindow;
  // When the focus is already inside the active window, no focus messages are sent; only the
  // driver is told again which surface has it.
  if (TopLevelOf(GetFocus()) != activeWindow)
    SetFocus(inside);
  else if (Window* f = WindowFromHandle(GetFocus()); f && f->surface)
    driver::FocusSurface(f->surface);
}

}  // namespace

// Call this before the window is first shown: it keeps Realize from making a surface, but does not
// remove one that exists.
void KeepOffScreen(HWND hwnd) {
  if (Window* w = WindowFromHandle(hwnd)) w->neverOnScreen = true;
}

int SurfaceOfWindow(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w ? w->surface : 0;
}

std::pair<int, int> EditSelection(HWND edit) {
  const Window* w = WindowFromHandle(edit);
  if (!w) return {-1, -1};
  return {w->edit.selectionStart, w->edit.selectionEnd};
}

// Unlike SetActiveWindow, this does not ask the driver to activate the frame, and it restores the
// focus even when the frame was already the active one.
void FrameActivated(HWND frame) {
  Window* w = WindowFromHandle(frame);
  if (!w || !IsTopLevel(*w) || !w->enabled) return;  // a disabled owner: its modal window keeps the focus
  const HWND previous = activeWindow;
  activeWindow = frame;
  if (previous != activeWindow) SendMessage(activeWindow, WM_ACTIVATE, 1, 0);
  FocusInsideActive();
}

}  // namespace win16

HWND SetActiveWindow(HWND hwnd) {
  const HWND previous = activeWindow;
  Window* w = WindowFromHandle(hwnd);
  if (!w) return nullptr;
  // A child may be passed; its top-level window becomes active. This is set before the driver is
  // called, so if FrameActivated runs during that call it finds nothing changed and WM_ACTIVATE is
  // not sent twice.
  activeWindow = TopLevelOf(hwnd);
  if (Window* top = WindowFromHandle(activeWindow); top && top->surface) driver::ActivateFrame(top->surface);
  if (previous != activeWindow) {
    SendMessage(activeWindow, WM_ACTIVATE, 1, 0);
    FocusInsideActive();
  }
  return previous;
}

HWND GetActiveWindow() { return WindowFromHandle(activeWindow) ? activeWindow : nullptr; }

// Gives the earliest created match among top-level windows, hidden ones included. A null argument
// matches anything; the class ignores letter case, while the title must be identical.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  for (Window* w : AllWindows()) {
    if (w->style & WS_CHILD) continue;
    if (className && (!w->windowClass || !SameName(w->windowClass->name, className))) continue;
    if (windowName && w->text != windowName) continue;
    return w->handle;
  }
  return nullptr;
}

WORD GetWindowWord(HWND hwnd, int index) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  if (index == GWW_ID) return WORD(w->controlId);
  // The index is a byte offset into the extra words, so 2 reads the second word. An offset outside
  // them reads as 0.
  if (index < 0 || size_t(index / 2) >= w->extraWords.size()) return 0;
  return w->extraWords[size_t(index / 2)];
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || index < 0 || size_t(index / 2) >= w->extraWords.size()) return 0;
  const WORD old = w->extraWords[size_t(index / 2)];
  w->extraWords[size_t(index / 2)] = value;
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  if (index == GWL_STYLE) return LONG(w->style | (w->visible ? WS_VISIBLE : 0));
  // A long is two neighbouring words, the low one first: 0x00012345 stored at offset 0 is 0x2345
  // at 0 and 0x0001 at 2. SetWindowLong splits it the same way.
  return MAKELONG(GetWindowWord(hwnd, index), GetWindowWord(hwnd, index + 2));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !name) return FALSE;
  // Names ignore letter case, and setting one again replaces its value, so a window holds at most
  // one entry per name.
  for (auto& [kept, value] : w->properties)
    if (EqualsIgnoringAsciiCase(kept, name)) {
      value = data;
      return TRUE;
    }
  w->properties.emplace_back(name, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  const Window* w = WindowFromHandle(hwnd);
  if (!w || !name) return nullptr;
  for (const auto& [kept, value] : w->properties)
    if (EqualsIgnoringAsciiCase(kept, name)) return value;
  return nullptr;
}

// Only the entry is removed; the handle itself is returned to the caller and not freed.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !name) return nullptr;
  for (auto at = w->properties.begin(); at != w->properties.end(); ++at)
    if (EqualsIgnoringAsciiCase(at->first, name)) {
      const HANDLE value = at->second;
      w->properties.erase(at);
      return value;
    }
  return nullptr;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  if (index == GWL_STYLE) {
    const LONG old = LONG(w->style);
    // Changing the style neither shows nor hides the window, and the frame sizes worked out at
    // creation stay as they are.
    w->style = DWORD(value) & ~WS_VISIBLE;
    return old;
  }
  const LONG old = GetWindowLong(hwnd, index);
  SetWindowWord(hwnd, index, LOWORD(DWORD(value)));
  SetWindowWord(hwnd, index + 2, HIWORD(DWORD(value)));
  return old;
}

LRESULT CallWindowProc(WindowProcedure procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  switch (message) {
    // CreateWindow gives up on 0 here, so a window procedure that does not handle WM_NCCREATE must
    // pass it on to this function.
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(std::uintptr_t(lParam));
      w->text = text ? text : "";
      if (w->surface) driver::SetSurfaceText(w->surface, w->text);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(std::uintptr_t(lParam));
      if (!buffer || wParam == 0) return 0;
      return LRESULT(CopyCut(w->text, buffer, size_t(wParam)));
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are used by the system itself, so they are masked off:
      // 0xF063 counts as 0xF060.
      if ((wParam & 0xFFF0) == 0xF060) SendMessage(hwnd, WM_CLOSE, 0, 0);  // SC_CLOSE
      return 0;
    case WM_ERASEBKGND: {
      // Without a class brush nothing is erased; the 0 makes BeginPaint set fErase, which tells
      // the program that erasing is left to it.
      if (!w->windowClass || !w->windowClass->info.hbrBackground) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(std::uintptr_t(wParam)), &client, w->windowClass->info.hbrBackground);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty paint still matters: BeginPaint clears the update region and erases the
      // background. Without it the window would stay marked as needing paint.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_SETCURSOR:
      if (w->windowClass && w->windowClass->info.hCursor) SetCursor(w->windowClass->info.hCursor);
      return TRUE;
  }
  return 0;
}
