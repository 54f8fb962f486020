// Cursors and the mouse capture: LoadCursor, SetCursor, SetCapture and ReleaseCapture.
//
// The platform has one cursor, which each window sets as the mouse moves over it (its
// WM_SETCURSOR). Here each window on the screen has a cursor of its own, shown by the
// window system while the mouse is over it: SetCursor gives it to the window the mouse is
// over (or the capturing window), so a class cursor shows over its own client area only,
// and menus, frames, edits and other windows keep their own.
#include "platform/user/internal.h"

namespace win16 {
namespace {

HCURSOR currentCursor = nullptr;
HWND captureWindow = nullptr;
HWND cursorWindow = nullptr;  // the window the mouse was last over

void ShowCursorOn(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  if (w && w->surface && driver::Started())
    driver::SetCursorPicture(w->surface, CursorPicture(currentCursor));
}

}  // namespace

void SetCursorWindow(HWND hwnd) { cursorWindow = hwnd; }

driver::Picture CursorPicture(HCURSOR cursor) {
  const driver::Picture* p = PictureOf(cursor);
  return p ? *p : driver::Picture{nullptr, 32512, 0, 0};
}

}  // namespace win16

using namespace win16;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!instance) {
    const WORD id = IS_INTRESOURCE(name) ? WORD(std::uintptr_t(name)) : 0;
    if (id != 32512 && id != 32514) return nullptr;
    return reinterpret_cast<HCURSOR>(AddPicture({nullptr, id, 0, 0}));
  }
  for (const CursorResource& c : Resources().cursors)
    if (NameMatches(c.name, name)) return reinterpret_cast<HCURSOR>(AddPicture({c.xpm, 0, c.hotX, c.hotY}));
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = currentCursor;
  currentCursor = cursor;
  HWND target = GetCapture();
  if (!target) target = WindowFromHandle(cursorWindow) ? cursorWindow : GetActiveWindow();
  ShowCursorOn(target);
  return previous;
}

HWND SetCapture(HWND hwnd) {
  const HWND previous = captureWindow;
  Window* w = WindowFromHandle(hwnd);
  if (!w) return previous;
  captureWindow = hwnd;
  if (Window* top = WindowFromHandle(TopLevelOf(hwnd)); top && top->surface)
    driver::GrabMouse(top->surface, true);
  return previous;
}

void ReleaseCapture() {
  if (Window* top = WindowFromHandle(TopLevelOf(captureWindow)); top && top->surface)
    driver::GrabMouse(top->surface, false);
  captureWindow = nullptr;
}

HWND GetCapture() { return WindowFromHandle(captureWindow) ? captureWindow : nullptr; }
