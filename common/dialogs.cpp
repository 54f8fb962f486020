// The dialogs' common parts; see dialogs.h.
#include "common/dialogs.h"

void CenterDialog(HWND dialog, HWND over, INT16 offset) {
  RECT own;
  GetWindowRect(dialog, &own);
  const INT16 width = INT16(own.right - own.left);
  const INT16 height = INT16(own.bottom - own.top);
  RECT client;
  GetClientRect(over, &client);
  // A client area 641 wide gives 320; with its left edge at screen x 100, a dialog 201 wide opens
  // at 420 - 100 = 320.
  POINT centre{INT16(INT16(client.right - client.left) / 2), INT16(INT16(client.bottom - client.top) / 2)};
  ClientToScreen(over, &centre);
  INT16 left = INT16(centre.x - width / 2);
  INT16 top = INT16(centre.y - height / 2);
  if (offset != 0) top = INT16(top + offset);
  MoveWindow(dialog, left, top, width, height, FALSE);
}

int RunDialog(HINSTANCE instance, HWND owner, LPCSTR name, DLGPROC procedure) {
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(procedure), instance);
  // Returns only after the modal dialog has ended, so the thunk stays valid throughout.
  const int result = DialogBox(instance, name, owner, reinterpret_cast<DLGPROC>(thunk));
  FreeProcInstance(thunk);
  return result;
}

BOOL EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_CLOSE:
      // Posted so that the close box takes the same path as Cancel.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK)
        EndDialog(dialog, 1);
      else if (wParam == IDCANCEL)
        EndDialog(dialog, 0);
      // Any other command id is also reported as handled, so a caller must act on its own first.
      return TRUE;
  }
  return FALSE;
}

int ShowStartupFailure(HINSTANCE instance, int stringId, int exitValue) {
  char text[128];
  // Text beyond 127 characters is cut.
  LoadString(instance, UINT(stringId), text, sizeof text);
  MessageBox(nullptr, text, nullptr, MB_ICONEXCLAMATION);
  return exitValue;
}
