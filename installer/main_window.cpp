// The main window's procedure. Painting draws nothing, so whatever is uncovered turns black;
// the installation (or the removal) runs in the timer.
#include "installer/main_window.h"

#include "installer/program.h"
#include "installer/removal.h"
#include "installer/sequence.h"

namespace {

void OnCreate() { Install.waitCursor = LoadCursor(nullptr, IDC_WAIT); }

void OnPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  BeginPaint(hwnd, &paint);
  EndPaint(hwnd, &paint);
}

void OnClose(HWND hwnd) {
  DestroyWindow(hwnd);
  if (hwnd == Install.mainWindow) PostQuitMessage(0);
}

}  // namespace

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    case WM_CLOSE:
      OnClose(hwnd);
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      return 0;
    case WM_TIMER:
      if (Install.removing) {
        KillTimer(hwnd, 1);
        Install.exitValue = RunRemoval(hwnd, Install.askFirst, Install.anotherInstallerRuns);
        PostMessage(hwnd, WM_CLOSE, 0, 0);
      } else {
        RunInstallation(hwnd);
      }
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
