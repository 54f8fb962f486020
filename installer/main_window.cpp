// The main window's procedure. Painting draws nothing, so whatever is uncovered turns black;
// the installation (or the removal) runs in the timer.
#include "installer/main_window.h"

#include "installer/program.h"
#include "installer/removal.h"
#include "installer/sequence.h"

namespace {

// The start that WinMain made, kept with the window.
constexpr char kStartProperty[] = "InstallerStart";

void OnCreate(HWND hwnd, const CREATESTRUCT& create) {
  Install.waitCursor = LoadCursor(nullptr, IDC_WAIT);
  SetProp(hwnd, kStartProperty, static_cast<HANDLE>(create.lpCreateParams));
}

// The start timer: the installation, or the removal, whose status ends the program.
void OnStart(HWND hwnd) {
  KillTimer(hwnd, kStartTimer);
  const auto* start = reinterpret_cast<const InstallerStart*>(GetProp(hwnd, kStartProperty));
  if (!start || start->task == InstallerStart::Task::Install) {
    RunInstallation(hwnd);
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    return;
  }
  const int status =
      RunRemoval(hwnd, start->task == InstallerStart::Task::Remove, start->anotherInstallerRuns);
  DestroyWindow(hwnd);
  PostQuitMessage(status);
}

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
      OnCreate(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lParam));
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
      if (wParam == kStartTimer) OnStart(hwnd);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
