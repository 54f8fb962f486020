// Painting: a window's device contexts, WM_ERASEBKGND and WM_PAINT.
#include "platform/user/internal.h"

namespace win16 {

void ValidateWindow(HWND hwnd) {
  if (Window* w = WindowFromHandle(hwnd)) w->needsPaint = w->needsErase = false;
}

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

int ReleaseDC(HWND, HDC dc) {
  const int surface = gdi::FreeSurfaceDC(dc);
  if (surface) driver::Present(surface);  // drawn without dispatching: shown at once
  return surface >= 0 ? 1 : 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !paint) return nullptr;
  const bool erase = w->needsErase;
  w->needsPaint = w->needsErase = false;
  HDC dc = GetDC(hwnd);
  paint->hdc = dc;
  paint->fErase = FALSE;
  GetClientRect(hwnd, &paint->rcPaint);
  if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, WPARAM(std::uintptr_t(dc)), 0) ? FALSE : TRUE;
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint) ReleaseDC(hwnd, paint->hdc);
}

void InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return;
  w->needsPaint = true;
  w->needsErase = w->needsErase || erase;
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
