// The installer's main window: the maximised black backdrop the gauge is drawn on.
#pragma once

#include "platform/user/windows.h"

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
