// Dialogs from templates in dialog units, their modal loop, and the dialog manager: Enter,
// Esc, the close box and Tab.
#include <algorithm>
#include <cstring>

#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win16 {
namespace {

bool IsPushButton(const Window& w) {
  return w.windowClass && w.windowClass->name == "BUTTON" && ((w.style & 0xF) <= BS_DEFPUSHBUTTON);
}

bool IsEdit(const Window& w) { return w.windowClass && w.windowClass->name == "EDIT"; }

std::vector<Window*> TabStops(HWND dialog) {
  std::vector<Window*> stops;
  for (Window* child : ChildrenOf(dialog))
    if ((child->style & WS_TABSTOP) && child->visible && child->enabled) stops.push_back(child);
  return stops;
}

// The dialog manager's focus: an edit it moves into has all of its text selected.
void DialogFocus(Window& control) {
  SetFocus(control.handle);
  if (IsEdit(control)) SendMessage(control.handle, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

int DefaultButtonId(HWND dialog) {
  for (Window* child : ChildrenOf(dialog))
    if (IsPushButton(*child) && (child->style & 0xF) == BS_DEFPUSHBUTTON) return child->controlId;
  return IDOK;
}

void Command(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  SendMessage(dialog, WM_COMMAND, WPARAM(id), MAKELPARAM(WORD(std::uintptr_t(control)), BN_CLICKED));
}

// The letter a control's text underlines ("&Date" underlines D), or 0.
char MnemonicOf(const Window& control) {
  const std::string& text = control.text;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return AsciiUpper(text[i + 1]);
    ++i;  // "&&" is an ampersand
  }
  return 0;
}

// The dialog manager's mnemonics: the control whose underlined letter is `c` acts. A push
// button is pressed; a static moves the focus to the first tab stop after it, which is the
// field it names. True when a control had the letter.
bool Mnemonic(HWND dialog, char c) {
  const std::vector<Window*> children = ChildrenOf(dialog);
  for (size_t i = 0; i < children.size(); ++i) {
    Window& control = *children[i];
    // Statics and push buttons have mnemonics; a static that shows "&" as it is has none.
    const bool isStatic = control.windowClass && control.windowClass->name == "STATIC";
    if (!IsPushButton(control) && !(isStatic && !(control.style & SS_NOPREFIX))) continue;
    if (!control.visible || !control.enabled || MnemonicOf(control) != AsciiUpper(c)) continue;
    if (IsPushButton(control)) {
      DialogFocus(control);
      Command(dialog, control.controlId);
      return true;
    }
    for (size_t j = i + 1; j < children.size(); ++j) {
      Window& next = *children[j];
      if ((next.style & WS_TABSTOP) && next.visible && next.enabled) {
        DialogFocus(next);
        return true;
      }
    }
    return true;
  }
  return false;
}

}  // namespace

void ShowDefaultButton(HWND dialog, HWND focus) {
  const Window* f = WindowFromHandle(focus);
  const bool buttonHasFocus = f && IsPushButton(*f) && f->parent == dialog;
  for (Window* child : ChildrenOf(dialog)) {
    if (!IsPushButton(*child) || !child->surface) continue;
    const bool isDefault = buttonHasFocus ? child == f : (child->style & 0xF) == BS_DEFPUSHBUTTON;
    driver::SetButtonDefault(child->surface, isDefault);
  }
}

HWND CreateDialogFromTemplate(const DialogResource& t, HWND owner, DLGPROC procedure, LPARAM init) {
  // Dialog units come from the dialog's font: its average character width and its height.
  int baseX = 0, baseY = 0;
  DialogBaseUnits(t.fontFace ? t.fontFace : "", t.fontPoints, baseX, baseY);
  const auto px = [&](int du) { return du * baseX / 4; };
  const auto py = [&](int du) { return du * baseY / 8; };
  POINT origin{0, 0};
  if (WindowFromHandle(owner)) ClientToScreen(owner, &origin);
  const DWORD style = (t.style | WS_POPUP) & ~WS_VISIBLE;
  const NonClient frame = FrameFor(style, false);
  const int width = px(t.cx) + 2 * frame.border;
  const int height = py(t.cy) + 2 * frame.border + frame.caption;
  HWND dialog = CreateWindow(kDialogClass, t.caption ? t.caption : "", style, origin.x + px(t.x),
                             origin.y + py(t.y), width, height, owner, nullptr, nullptr, nullptr);
  Window* w = WindowFromHandle(dialog);
  if (!w) return nullptr;
  w->isDialog = true;
  w->dialogProcedure = procedure;
  w->fontFace = t.fontFace ? t.fontFace : "";
  w->fontPoints = t.fontPoints;
  w->baseX = baseX, w->baseY = baseY;
  for (const DialogItemResource& item : t.items) {
    const bool icon = std::strcmp(item.className, "STATIC") == 0 && (item.style & 0xF) == SS_ICON;
    // An icon static given no size takes the icon's, 32 by 32 pixels.
    const bool iconSized = icon && item.cx == 0 && item.cy == 0;
    HWND control =
        CreateWindow(item.className, icon ? "" : item.text, (item.style | WS_CHILD) & ~WS_VISIBLE, px(item.x),
                     py(item.y), iconSized ? 32 : px(item.cx), iconSized ? 32 : py(item.cy), dialog,
                     reinterpret_cast<HMENU>(std::uintptr_t(WORD(item.id))), nullptr, nullptr);
    if (Window* c = WindowFromHandle(control)) {
      if (icon) c->iconName = item.text ? item.text : "";
      if (item.style & WS_VISIBLE) c->visible = true;
    }
  }
  const std::vector<Window*> stops = TabStops(dialog);
  HWND first = stops.empty() ? nullptr : stops.front()->handle;
  if (SendMessage(dialog, WM_INITDIALOG, WPARAM(std::uintptr_t(first)), init) && first) {
    if (Window* f = WindowFromHandle(first)) w->lastFocus = first, DialogFocus(*f);
  }
  if ((t.style & WS_VISIBLE) && WindowFromHandle(dialog)) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

int RunModalDialog(const DialogResource& t, HWND owner, DLGPROC procedure, LPARAM init) {
  const HWND ownerWindow = TopLevelOf(owner);
  const bool ownerWasEnabled = IsWindowEnabled(ownerWindow);
  HWND dialog = CreateDialogFromTemplate(t, ownerWindow, procedure, init);
  if (!dialog) return -1;
  if (ownerWindow) EnableWindow(ownerWindow, FALSE);
  if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
  int result = 0;
  for (;;) {
    Window* w = WindowFromHandle(dialog);
    if (!w) break;
    if (w->dialogEnded) {
      result = w->dialogResult;
      break;
    }
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(int(msg.wParam));  // for the loop outside this one
      break;
    }
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  if (ownerWindow && ownerWasEnabled) EnableWindow(ownerWindow, TRUE);
  if (ownerWindow) SetActiveWindow(ownerWindow);
  DestroyWindow(dialog);
  return result;
}

LRESULT DialogWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, message, wParam, lParam);
}

void DialogBaseUnits(const std::string& face, int points, int& x, int& y) {
  if (StartDisplay()) {
    const driver::FontMetrics m = driver::MeasureFont(FaceFor(face), points ? points : 8);
    x = m.averageWidth, y = m.height;
    return;
  }
  x = 6, y = 13;  // what an 8-point sans-serif font gives; nothing is shown without a display
}

}  // namespace win16

using namespace win16;

FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE) { return procedure; }
void FreeProcInstance(FARPROC) {}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure) {
  return DialogBoxParam(instance, templateName, owner, procedure, 0);
}

int DialogBoxParam(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM init) {
  for (const DialogResource& t : Resources().dialogs)
    if (NameMatches(t.name, templateName)) return RunModalDialog(t, owner, procedure, init);
  return -1;
}

BOOL EndDialog(HWND dialog, int result) {
  Window* w = WindowFromHandle(dialog);
  if (!w || !w->isDialog) return FALSE;
  w->dialogEnded = true;
  w->dialogResult = result;
  PostMessage(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  for (Window* child : ChildrenOf(dialog))
    if (child->controlId == id) return child->handle;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w ? w->controlId : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  Window* d = WindowFromHandle(dialog);
  if (!d || !msg || (msg->hwnd != dialog && TopLevelOf(msg->hwnd) != dialog)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    Window* focus = WindowFromHandle(GetFocus());
    switch (msg->wParam) {
      case VK_RETURN:
        Command(dialog, focus && IsPushButton(*focus) && focus->parent == dialog ? focus->controlId
                                                                                 : DefaultButtonId(dialog));
        return TRUE;
      case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return TRUE;
      case VK_TAB: {
        const std::vector<Window*> stops = TabStops(dialog);
        if (stops.empty()) return TRUE;
        auto at = std::find(stops.begin(), stops.end(), focus);
        const bool backwards = (msg->lParam >> 16) & 1;  // shift held
        Window* next;
        if (at == stops.end())
          next = stops.front();
        else if (backwards)
          next = at == stops.begin() ? stops.back() : *(at - 1);
        else
          next = (at + 1) == stops.end() ? stops.front() : *(at + 1);
        DialogFocus(*next);
        return TRUE;
      }
    }
  }
  if (msg->message == WM_CHAR && (msg->wParam == '\r' || msg->wParam == 27 || msg->wParam == '\t'))
    return TRUE;
  // Alt with a letter is a mnemonic, and so is a letter typed while a push button has the
  // focus; a letter that matches nothing types nothing.
  if (msg->message == WM_SYSCHAR) {
    Mnemonic(dialog, char(msg->wParam));
    return TRUE;
  }
  if (msg->message == WM_CHAR && msg->wParam > ' ') {
    const Window* focus = WindowFromHandle(GetFocus());
    if (focus && IsPushButton(*focus) && focus->parent == dialog) {
      Mnemonic(dialog, char(msg->wParam));
      return TRUE;
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* d = WindowFromHandle(dialog);
  if (!d) return 0;
  if (d->dialogProcedure && d->dialogProcedure(dialog, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE:  // a dialog's close box is a Cancel unless its procedure says otherwise
      Command(dialog, IDCANCEL);
      return 0;
    case DM_GETDEFID:
      return MAKELONG(WORD(DefaultButtonId(dialog)), DC_HASDEFID);
    case WM_ERASEBKGND:
    case WM_COMMAND:
      return 0;
  }
  return DefWindowProc(dialog, message, wParam, lParam);
}

LONG GetDialogBaseUnits() {
  // The system font's: 8 by 16, as on a VGA screen.
  return MAKELONG(8, 16);
}
