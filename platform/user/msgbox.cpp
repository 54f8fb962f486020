// Message boxes, built on the layer's own dialogs so that their loop dispatches the
// program's posted messages like any modal loop; a line on standard error where there is
// no display.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/kernel/module.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win16 {
namespace {

std::vector<MessageBoxRecord> openBoxes;
std::vector<MessageBoxRecord> history;

// The box as one line on standard error, answered OK at once: nobody is there to press it.
int HeadlessMessageBox(LPCSTR text, LPCSTR caption) {
  const std::string line = std::string(caption ? caption : ProgramName().c_str()) + ": " + (text ? text : "") + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return IDOK;
}

BOOL MessageBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!openBoxes.empty()) openBoxes.back().box = box;
      // Centred on the screen, as the platform places its boxes.
      RECT r;
      GetWindowRect(box, &r);
      const driver::Rect screen = driver::ScreenRect();
      const int w = r.right - r.left, h = r.bottom - r.top;
      MoveWindow(box, screen.left + (screen.Width() - w) / 2, screen.top + (screen.Height() - h) / 2, w, h, FALSE);
      return TRUE;
    }
    case WM_CLOSE:
      PostMessage(box, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(box, IDOK);
      return TRUE;
  }
  return FALSE;
}

// The window a box is opened over: the owner given, or, where that owner is disabled by a
// modal window of its own that is active now (a dialog over the main window), that window,
// as the platform's last active popup. The box stays in front of the dialog, and when it
// closes the dialog is active again, with its focus.
HWND OpenedOver(HWND owner) {
  const HWND top = TopLevelOf(owner);
  const Window* o = WindowFromHandle(top);
  if (!o || o->enabled) return owner;
  const HWND active = GetActiveWindow();
  for (HWND w = active; w; w = GetParent(w)) {
    if (w == top) return active;
    const Window* above = WindowFromHandle(w);
    if (!above || (above->style & WS_CHILD)) break;
  }
  return owner;
}

int WindowedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  owner = OpenedOver(owner);
  const std::string body = text ? text : "";
  const bool icon = (type & MB_ICONMASK) != 0;
  int baseX = 6, baseY = 13;
  DialogBaseUnits("Helv", 8, baseX, baseY);
  const int textWidth = (driver::TextWidth(FaceFor("Helv"), 8, body) * 4 + baseX - 1) / baseX + 4;
  const int textX = icon ? 40 : 12;
  const int width = std::max(textX + textWidth + 12, 100);
  const DialogItemResource items[] = {
      {-1, "STATIC", body.c_str(), SS_LEFT | SS_NOPREFIX | WS_VISIBLE, textX, 12, textWidth, 10},
      {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, width / 2 - 20, 34, 40, 14},
      {-2, "STATIC", type & MB_ICONMASK ? "#exclamation" : "", SS_ICON | WS_VISIBLE, 10, 8, 18, 20},
  };
  const DialogResource t{{}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0, 0, width, 54,
                         caption ? caption : ProgramName().c_str(), "Helv", 8,
                         std::span<const DialogItemResource>(items, icon ? 3 : 2)};
  openBoxes.push_back({owner, caption ? caption : "", body, type & MB_ICONMASK, nullptr});
  history.push_back(openBoxes.back());
  const int result = RunModalDialog(t, owner, MessageBoxProcedure, 0);
  openBoxes.pop_back();
  return result < 0 ? 0 : result;
}

}  // namespace

const std::vector<MessageBoxRecord>& OpenMessageBoxes() { return openBoxes; }
const std::vector<MessageBoxRecord>& MessageBoxHistory() { return history; }
void ClearMessageBoxHistory() { history.clear(); }

}  // namespace win16

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!win16::HaveDisplay()) return win16::HeadlessMessageBox(text, caption);
  return win16::WindowedMessageBox(owner, text, caption, type);
}
