// The built-in single-line edit control.
//
// An edit control keeps its text, caret and selection here, and applies typing itself, so
// that its notifications come exactly as the platform sends them: EN_UPDATE before the text
// is shown, EN_CHANGE after, for every change, typed or set. The driver only shows it.
//
// The text is UTF-8, the layer's code page: a character typed beyond ASCII arrives as one
// WM_CHAR per byte and goes in when its last byte has come; the caret, Backspace and Delete
// move over whole characters; the text limit (EM_LIMITTEXT) and a paste that does not fit
// take whole characters only.
#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/user/internal.h"

namespace win16 {
namespace {

void ReplaceSelection(Window& w, const std::string& with) {
  int start = std::min(w.edit.selectionStart, w.edit.selectionEnd);
  int end = std::max(w.edit.selectionStart, w.edit.selectionEnd);
  start = std::clamp(start, 0, int(w.text.size()));
  end = std::clamp(end, 0, int(w.text.size()));
  w.text.replace(size_t(start), size_t(end - start), with);
  w.edit.selectionStart = w.edit.selectionEnd = start + int(with.size());
}

// True when the edit shows all of its text: an edit without automatic horizontal scrolling
// takes no more than its width shows.
bool Fits(const Window& w) {
  if (w.style & ES_AUTOHSCROLL) return true;
  if (!HaveDisplay() || !driver::Started()) return true;  // nothing is shown, nothing measured
  const Window* dialog = WindowFromHandle(w.parent);
  const std::string face = FaceFor(dialog ? dialog->fontFace : "");
  const int points = dialog && dialog->fontPoints ? dialog->fontPoints : 10;
  const int room = (w.rect.right - w.rect.left) - 2 * 3;  // the border and the margins
  return driver::TextWidth(face, points, w.text) <= room;
}

// Replaces the selection by `with` when the text then still fits the edit and its limit;
// otherwise nothing changes, as the platform refuses the keystroke. True when it was
// replaced.
bool ReplaceIfFits(Window& w, const std::string& with) {
  const EditState before = w.edit;
  const std::string text = w.text;
  ReplaceSelection(w, with);
  if (w.text.size() <= w.editLimits.bytes && Fits(w)) return true;
  w.text = text;
  w.edit = before;
  return false;
}

// After a change of the text: EN_UPDATE, the text shown, EN_CHANGE.
void Changed(HWND hwnd) {
  if (Window* w = WindowFromHandle(hwnd)) Notify(*w, EN_UPDATE);
  if (Window* w = WindowFromHandle(hwnd)) SyncEdit(*w);
  if (Window* w = WindowFromHandle(hwnd)) Notify(*w, EN_CHANGE);
}

int SelectionLow(const Window& w) { return std::min(w.edit.selectionStart, w.edit.selectionEnd); }
int SelectionHigh(const Window& w) { return std::max(w.edit.selectionStart, w.edit.selectionEnd); }

}  // namespace

void EditChangedOnScreen(HWND hwnd, const std::string& text, int selectionStart, int selectionEnd) {
  Window* w = WindowFromHandle(hwnd);
  if (!w || !w->enabled || !IsValidUtf8(text)) {
    if (w) SyncEdit(*w);  // the screen shows the layer's text again
    return;
  }
  const auto at = [&](const std::string& in, int position) {
    return int(Utf8Boundary(in, size_t(std::clamp(position, 0, int(in.size())))));
  };
  if (text == w->text) {
    w->edit = {at(text, selectionStart), at(text, selectionEnd), false};
    SyncEdit(*w);
    return;
  }
  // As much of the new text as the limit takes, in whole characters, as a paste that does
  // not fit is cut.
  std::string taken = text;
  while (taken.size() > w->editLimits.bytes) taken.resize(Utf8Previous(taken, taken.size()));
  w->text = taken;
  w->edit = {at(taken, selectionStart), at(taken, selectionEnd), false};
  w->editLimits.pending.clear();
  Changed(hwnd);
}

namespace {

LRESULT OnSetText(HWND hwnd, Window& w, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(std::uintptr_t(lParam));
  w.text = text ? text : "";
  w.edit = {};
  w.editLimits.pending.clear();
  Changed(hwnd);
  return TRUE;
}

// From LOWORD to HIWORD of lParam; an end past the text, 32767 or 0xFFFF, is its end. A
// position inside a character means the start of that character.
LRESULT OnSetSelection(Window& w, LPARAM lParam) {
  const auto at = [&](WORD position) { return int(Utf8Boundary(w.text, position)); };
  w.edit = {at(LOWORD(DWORD(lParam))), at(HIWORD(DWORD(lParam))), false};
  SyncEdit(w);
  return 0;
}

// Ctrl+C copies the selection, Ctrl+X cuts it.
void CopySelection(HWND hwnd, Window& w, bool cut) {
  const int start = SelectionLow(w), end = SelectionHigh(w);
  if (start == end) return;
  if (HaveDisplay()) driver::SetClipboardText(w.text.substr(size_t(start), size_t(end - start)));
  if (!cut) return;
  ReplaceSelection(w, "");
  Changed(hwnd);
}

// Ctrl+V pastes the first line of the clipboard, or as much of it as fits.
void Paste(HWND hwnd, Window& w) {
  std::string pasted = HaveDisplay() ? driver::ClipboardText() : std::string();
  pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  std::erase_if(pasted, [](char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; });
  if (!IsValidUtf8(pasted)) return;
  while (!pasted.empty() && !ReplaceIfFits(w, pasted)) pasted.resize(Utf8Previous(pasted, pasted.size()));
  if (!pasted.empty()) Changed(hwnd);
}

// Backspace removes the selection, or the character before the caret; Delete the one after.
void Erase(HWND hwnd, Window& w, bool forward) {
  if (w.edit.selectionStart == w.edit.selectionEnd) {
    if (forward && w.edit.selectionEnd >= int(w.text.size())) return;
    if (!forward && w.edit.selectionStart == 0) return;
    if (forward)
      w.edit.selectionEnd = int(Utf8Next(w.text, size_t(w.edit.selectionEnd)));
    else
      w.edit.selectionStart = int(Utf8Previous(w.text, size_t(w.edit.selectionStart)));
  }
  ReplaceSelection(w, "");
  Changed(hwnd);
}

// One byte of a character beyond ASCII: kept until the character is whole, then typed. A
// byte that cannot continue what was kept starts afresh.
void TypeByte(HWND hwnd, Window& w, char byte) {
  std::string& pending = w.editLimits.pending;
  if (!IsUtf8Continuation(byte))
    pending.clear();
  else if (pending.empty())
    return;
  pending += byte;
  const int length = Utf8SequenceLength(pending[0]);
  if (length == 0) {
    pending.clear();
  } else if (int(pending.size()) == length) {
    const std::string character = std::move(pending);
    pending.clear();
    if (IsValidUtf8(character) && ReplaceIfFits(w, character)) Changed(hwnd);
  }
}

LRESULT OnChar(HWND hwnd, Window& w, WPARAM wParam) {
  const unsigned char c = static_cast<unsigned char>(wParam);
  if (c == 1) {  // Ctrl+A selects all, as on every desktop
    w.edit = {0, int(w.text.size()), false};
    SyncEdit(w);
  } else if (c == 3 || c == 24) {
    CopySelection(hwnd, w, c == 24);
  } else if (c == 22) {
    Paste(hwnd, w);
  } else if (c == 8) {
    Erase(hwnd, w, false);
  } else if (c >= 0x80) {
    TypeByte(hwnd, w, char(c));
  } else if (c >= 32 && c != 127 && ReplaceIfFits(w, std::string(1, char(c)))) {
    Changed(hwnd);
  }
  return 0;
}

// The arrows, Home and End move the caret; with Shift held they move only the caret end of
// the selection, so that the text between it and where the selection began is selected.
LRESULT OnKeyDown(HWND hwnd, Window& w, WPARAM wParam, LPARAM lParam) {
  const int length = int(w.text.size());
  const bool shift = (lParam >> 16) & 1;  // the layer's own bit for a held Shift
  const bool empty = w.edit.selectionStart == w.edit.selectionEnd;
  int caret = w.edit.selectionEnd;
  switch (wParam) {
    case VK_LEFT:
      caret = shift || empty ? int(Utf8Previous(w.text, size_t(caret))) : SelectionLow(w);
      break;
    case VK_RIGHT:
      caret = shift || empty ? int(Utf8Next(w.text, size_t(caret))) : SelectionHigh(w);
      break;
    case VK_HOME:
      caret = 0;
      break;
    case VK_END:
      caret = length;
      break;
    case VK_DELETE:
      Erase(hwnd, w, true);
      return 0;
    default:
      return DefWindowProc(hwnd, WM_KEYDOWN, wParam, lParam);
  }
  w.edit.selectionEnd = caret;
  if (!shift) w.edit.selectionStart = caret;
  SyncEdit(w);
  return 0;
}

int PositionAt(const Window& w, LPARAM lParam) {
  const int length = int(w.text.size());
  const int at = w.surface ? driver::EditPositionAt(w.surface, short(LOWORD(DWORD(lParam)))) : length;
  return std::clamp(at, 0, length);
}

// The caret goes where the click was, and the focus comes here; dragging from there selects.
LRESULT OnClick(HWND hwnd, Window& w, LPARAM lParam) {
  const int at = PositionAt(w, lParam);
  SetFocus(hwnd);
  if (Window* again = WindowFromHandle(hwnd)) {  // the focus change may have ended it
    again->edit = {at, at, true};
    SyncEdit(*again);
  }
  return 0;
}

LRESULT OnDrag(Window& w, LPARAM lParam) {
  if (!w.edit.dragging) return 0;
  w.edit.selectionEnd = PositionAt(w, lParam);
  SyncEdit(w);
  return 0;
}

// A double-click selects the word under it: the run of characters other than blanks.
LRESULT OnDoubleClick(Window& w, LPARAM lParam) {
  const int at = PositionAt(w, lParam);
  const auto blank = [&](int i) { return IsBlank(w.text[size_t(i)]); };
  int start = at, end = at;
  while (start > 0 && !blank(start - 1)) --start;
  while (end < int(w.text.size()) && !blank(end)) ++end;
  w.edit = {start, end, false};
  SyncEdit(w);
  return 0;
}

}  // namespace

LRESULT EditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT:
      return OnSetText(hwnd, *w, lParam);
    case EM_SETSEL:
      return OnSetSelection(*w, lParam);
    case EM_GETSEL:
      return MAKELONG(WORD(SelectionLow(*w)), WORD(SelectionHigh(*w)));
    case EM_LIMITTEXT:  // 0 lifts the limit as far as the platform goes
      w->editLimits.bytes = wParam ? size_t(wParam) : 0xFFFF;
      return 0;
    case WM_CHAR:
      return OnChar(hwnd, *w, wParam);
    case WM_KEYDOWN:
      return OnKeyDown(hwnd, *w, wParam, lParam);
    case WM_LBUTTONDOWN:
      return OnClick(hwnd, *w, lParam);
    case WM_MOUSEMOVE:
      return OnDrag(*w, lParam);
    case WM_LBUTTONUP:
      w->edit.dragging = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      return OnDoubleClick(*w, lParam);
    case WM_SETFOCUS:
      Notify(*w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Notify(*w, EN_KILLFOCUS);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace win16
