// Cursors and the mouse capture: LoadCursor, SetCursor, SetCapture and ReleaseCapture.
#include "platform/user/internal.h"

namespace win16 {
namespace {

HCURSOR currentCursor = nullptr;
HWND captureWindow = nullptr;

}  // namespace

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
  if (cursor == previous) return previous;
  currentCursor = cursor;
  if (driver::Started()) driver::SetCursorPicture(CursorPicture(cursor));
  return previous;
}

HWND SetCapture(HWND hwnd) {
  const HWND previous = captureWindow;
  Window* w = WindowFromHandle(hwnd);
  if (!w) return previous;
  captureWindow = hwnd;
  if (Window* top = WindowFromHandle(TopLevelOf(hwnd)); top && top->surface) driver::GrabMouse(top->surface, true);
  return previous;
}

void ReleaseCapture() {
  if (Window* top = WindowFromHandle(TopLevelOf(captureWindow)); top && top->surface)
    driver::GrabMouse(top->surface, false);
  captureWindow = nullptr;
}

HWND GetCapture() { return WindowFromHandle(captureWindow) ? captureWindow : nullptr; }
