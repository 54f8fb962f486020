/*
 * Measures both windows, turns the client area's centre into a screen point and subtracts half the
 * dialog's size to place its corner.
 */
#include "common/center_dialog.h"

void CenterDialog(HWND dialog, INT16 offset) {
  RECT own;
  GetWindowRect(dialog, &own);
  const INT16 width = INT16(own.right - own.left);
  const INT16 height = INT16(own.bottom - own.top);
  RECT client;
  GetClientRect(MainWindow, &client);
  POINT centre{INT16(INT16(client.right - client.left) / 2), INT16(INT16(client.bottom - client.top) / 2)};
  ClientToScreen(MainWindow, &centre);
  INT16 left = INT16(centre.x - width / 2);
  INT16 top = INT16(centre.y - height / 2);
  if (offset != 0) top = INT16(top + offset);
  // FALSE: the move itself repaints nothing.
  MoveWindow(dialog, left, top, width, height, FALSE);
}
