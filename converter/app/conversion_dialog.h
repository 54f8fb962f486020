// The conversion dialog: the price date, the price file, Browse, Convert and Help.
#pragma once

#include "platform/user/windows.h"

// The dialog's procedure.
BOOL FILEPMPTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the Open dialog's record once, with `owner` as its owner.
void InitOpenFileRecord(HWND owner);
