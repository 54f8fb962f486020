// The installer's two dialogs: the welcome, which closes itself after 2.5 seconds, and the
// destination, which asks where to install.
#pragma once

#include "platform/user/windows.h"

BOOL WELCOMEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with 1 and the typed text in Install.typed (its field takes kDestinationLimit bytes),
// or with 0 for Exit, Esc or the close box.
BOOL DIRECTORYMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
