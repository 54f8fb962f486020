// Where every dialog of both programs opens: over the middle of its program's main window.
#pragma once

#include "platform/user/windows.h"

// The program's main window; each program defines it.
extern HWND MainWindow;

// Moves `dialog`, keeping its size, so that its centre lies on the centre of the main
// window's client area, `offset` pixels lower. Called when a dialog opens, with offset 0.
// Divisions are 16-bit and truncate; nothing keeps the dialog on the screen.
void CenterDialog(HWND dialog, INT16 offset);
