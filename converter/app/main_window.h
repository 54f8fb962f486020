// The converter's main window: an empty blue frame that carries the menu.
#pragma once

#include "platform/user/windows.h"

// Its window procedure.
LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The About dialog's procedure.
BOOL ABOUTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
