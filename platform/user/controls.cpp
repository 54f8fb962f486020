// The built-in push buttons and statics, and the notifications controls send their parent.
// The edit control is edit.cpp's.
#include "platform/user/internal.h"

namespace win16 {

void Notify(Window& control, WORD code) {
  SendMessage(control.parent, WM_COMMAND, WPARAM(control.controlId),
              MAKELPARAM(WORD(std::uintptr_t(control.handle)), code));
}

LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_LBUTTONUP:  // the driver reports a click as the button's release
      if (w->enabled) Notify(*w, BN_CLICKED);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && w->enabled) Notify(*w, BN_CLICKED);
      return 0;
    case WM_SETFOCUS:
      ShowDefaultButton(w->parent, hwnd);
      return 0;
    case WM_KILLFOCUS:  // the focus goes elsewhere: to another button, or the default returns
      ShowDefaultButton(w->parent, reinterpret_cast<HWND>(std::uintptr_t(wParam)));
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT StaticProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace win16
