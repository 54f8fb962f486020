// Message boxes, built on the layer's own dialogs so that their loop dispatches the
// program's posted messages like any modal loop; a line on standard error where there is
// no display.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/kernel/module.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"
#include "platform/user/testing.h"

namespace win16 {
namespace {

std::vector<MessageBoxRecord> openBoxes;
std::vector<MessageBoxRecord> history;

// The box on standard error, each of its lines after the caption, answered at once: nobody
// is there to press it, so OK, No to a question, or Cancel where it is offered.
int HeadlessMessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  const std::string prefix = std::string(caption ? caption : ProgramCaption().c_str()) + ": ";
  const std::string body = text ? text : "";
  std::string lines;
  for (size_t at = 0; at <= body.size();) {
    const size_t end = std::min(body.find('\n', at), body.size());
    lines.append(prefix).append(body, at, end - at).append("\n");
    at = end + 1;
  }
  std::fputs(lines.c_str(), stderr);
  std::fflush(stderr);
  const UINT kind = type & MB_TYPEMASK;
  return kind == MB_YESNOCANCEL ? IDCANCEL : kind == MB_YESNO ? IDNO : IDOK;
}

bool IsQuestion(HWND box) { return GetDlgItem(box, IDYES) != nullptr; }
// What closing the box or Esc answers: Cancel where the box offers it, else No to a question.
int EscapeAnswer(HWND box) {
  if (GetDlgItem(box, IDCANCEL)) return IDCANCEL;
  return IsQuestion(box) ? IDNO : IDOK;
}

BOOL MessageBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!openBoxes.empty()) openBoxes.back().box = box;
      if (Window* w = WindowFromHandle(box); w && !openBoxes.empty()) {
        w->alert = true;
        w->description = openBoxes.back().text;
      }
      // Centred on the screen, as the platform places its boxes.
      RECT r;
      GetWindowRect(box, &r);
      const driver::Rect screen = driver::ScreenRect();
      const int w = r.right - r.left, h = r.bottom - r.top;
      MoveWindow(box, screen.left + (screen.Width() - w) / 2, screen.top + (screen.Height() - h) / 2, w, h,
                 FALSE);
      return TRUE;
    }
    case WM_CLOSE:
      PostMessage(box, WM_COMMAND, EscapeAnswer(box), 0);
      return TRUE;
    case WM_COMMAND:
      if (IsQuestion(box)) {
        if (wParam == IDYES || wParam == IDNO)
          EndDialog(box, int(wParam));
        else if (wParam == IDCANCEL)
          EndDialog(box, EscapeAnswer(box));  // Esc is Cancel, or No where there is none
      } else if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(box, IDOK);
      }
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
  // A text of several lines is as wide as its widest line and a line taller for each.
  int widest = 0, lines = 0;
  for (size_t at = 0; at <= body.size(); ++lines) {
    const size_t end = std::min(body.find('\n', at), body.size());
    widest = std::max(widest, driver::TextWidth(FaceFor("Helv"), 8, body.substr(at, end - at)));
    at = end + 1;
  }
  const int textWidth = (widest * 4 + baseX - 1) / baseX + 4;
  const int textHeight = 10 * lines, buttonsY = 24 + textHeight;
  const int textX = icon ? 40 : 12;
  const bool withCancel = (type & MB_TYPEMASK) == MB_YESNOCANCEL;
  const bool question = (type & MB_TYPEMASK) == MB_YESNO || withCancel;
  const bool noFirst = question && (type & MB_DEFBUTTON2);
  const int width = std::max(textX + textWidth + 12, withCancel ? 160 : question ? 110 : 100);
  const UINT yesStyle = (noFirst ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON) | WS_TABSTOP | WS_VISIBLE;
  const UINT noStyle = (noFirst ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_VISIBLE;
  // Tab order: the default button first, so that it holds the focus when the box opens.
  const int yesX = withCancel ? width / 2 - 68 : width / 2 - 44,
            noX = withCancel ? width / 2 - 20 : width / 2 + 4;
  const DialogItemResource yes{IDYES, "BUTTON", "&Yes", yesStyle, yesX, buttonsY, 40, 14};
  const DialogItemResource no{IDNO, "BUTTON", "&No", noStyle, noX, buttonsY, 40, 14};
  const DialogItemResource cancel{IDCANCEL,       "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                                  width / 2 + 28, buttonsY, 40,       14};
  const DialogItemResource items[] = {
      {-1, "STATIC", body.c_str(), SS_LEFT | SS_NOPREFIX | WS_VISIBLE, textX, 12, textWidth, textHeight},
      {-2, "STATIC", type & MB_ICONMASK ? "#exclamation" : "", SS_ICON | WS_VISIBLE, 10, 8, 18, 20},
      question ? (noFirst ? no : yes)
               : DialogItemResource{IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                                    width / 2 - 20, buttonsY, 40, 14},
      noFirst ? yes : no,
  };
  std::vector<DialogItemResource> shown{items[0]};
  if (icon) shown.push_back(items[1]);
  shown.push_back(items[2]);
  if (question) shown.push_back(items[3]);
  if (withCancel) shown.push_back(cancel);
  const DialogResource t{{},
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                         0,
                         0,
                         width,
                         buttonsY + 20,
                         caption ? caption : ProgramName().c_str(),
                         "Helv",
                         8,
                         std::span<const DialogItemResource>(shown)};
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
  if (!win16::HaveDisplay()) return win16::HeadlessMessageBox(text, caption, type);
  return win16::WindowedMessageBox(owner, text, caption, type);
}
