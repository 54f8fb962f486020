// A window class for tests that draw: its painting leaves the client to the class brush, as
// the installer's backdrop does, so what a test draws stays until it erases it itself.
#pragma once

#include "platform/user/windows.h"

inline LRESULT CanvasProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Registers the class `name` with a solid background of `background` (once a process).
inline void RegisterCanvasClass(const char* name, COLORREF background) {
  WNDCLASS existing;
  if (GetClassInfo(nullptr, name, &existing)) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = CanvasProcedure;
  wc.hbrBackground = CreateSolidBrush(background);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}
