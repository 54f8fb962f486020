// The installer's two dialogs: the welcome, which closes itself after 2.5 seconds, and the
// destination, which asks where to install.
#pragma once

#include <string>

#include "platform/user/windows.h"

// The destination field holds at most this many bytes (UTF-8): the limit of the period's
// 80-byte buffers, within which every Program Manager command fits its 200 bytes.
inline constexpr int kDestinationLimit = 74;

BOOL WELCOMEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with 1 after Continue, or with 0 for Exit, Esc or the close box. Its parameter
// (WM_INITDIALOG's lParam) is the std::string that takes the text typed, on Continue.
BOOL DIRECTORYMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the destination dialog over `owner`: true after Continue, with the text as the user
// typed it in `typed`; false after Exit.
bool AskForDestination(HWND owner, std::string& typed);
