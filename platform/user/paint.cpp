// Painting: a window's device contexts, WM_ERASEBKGND and WM_PAINT.
#include <algorithm>

#include "platform/user/internal.h"

namespace win16 {

void ValidateWindow(HWND hwnd) {
  if (Window* w = WindowFromHandle(hwnd)) w->needsPaint = w->needsErase = false, w->invalid = {};
}

void InvalidateWhole(Window& w) {
  w.needsPaint = w.needsErase = true;
  w.invalid = {0, 0, 0x7fff, 0x7fff};
}

namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

RECT Intersection(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

}  // namespace win16

using namespace win16;

HDC GetDC(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return nullptr;
  Window* top = WindowFromHandle(TopLevelOf(hwnd));
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  if (top && top->handle != hwnd) {  // a child draws at its place in the frame's client area
    ClientToScreen(hwnd, &origin);
    ScreenToClient(top->handle, &origin);
  }
  const int surface = top && top->visible ? top->surface : 0;
  return gdi::CreateSurfaceDC(surface, origin.x, origin.y, client.right, client.bottom);
}

// What was drawn goes to the screen, no more often than once a display frame: drawing
// done without dispatching messages (the installer's gauge) still shows as it goes.
int ReleaseDC(HWND, HDC dc) {
  const int surface = gdi::FreeSurfaceDC(dc);
  if (surface) driver::Present(surface);
  return surface >= 0 ? 1 : 0;
}

// The context is clipped to the part that was invalidated, so that erasing it (the class
// brush through WM_ERASEBKGND) leaves the rest of the client as it was.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !paint) return nullptr;
  const bool erase = w->needsErase;
  RECT client;
  GetClientRect(hwnd, &client);
  const RECT invalid = IsEmpty(w->invalid) ? client : Intersection(w->invalid, client);
  w->needsPaint = w->needsErase = false;
  w->invalid = {};
  HDC dc = GetDC(hwnd);
  gdi::ClipContext(dc, invalid);
  paint->hdc = dc;
  paint->fErase = FALSE;
  paint->rcPaint = invalid;
  if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, WPARAM(std::uintptr_t(dc)), 0) ? FALSE : TRUE;
  return dc;
}

// A paint's drawing waits for what the program draws next: a band erased by UpdateWindow
// and written again at once is never seen blank.
void EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return;
  if (const int surface = gdi::FreeSurfaceDC(paint->hdc); surface > 0) driver::PresentLater(surface);
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  w->needsPaint = true;
  w->needsErase = w->needsErase || erase;
  w->invalid = Union(w->invalid, rect ? *rect : RECT{0, 0, 0x7fff, 0x7fff});
}

void ValidateRect(HWND hwnd, const RECT*) { ValidateWindow(hwnd); }

void UpdateWindow(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (w && w->needsPaint && w->visible) SendMessage(hwnd, WM_PAINT, 0, 0);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  COLORREF color;
  if (!rect || !gdi::IsContext(dc) || !gdi::BrushColor(brush, color)) return 0;
  gdi::FillColor(dc, *rect, color);
  return 1;
}
