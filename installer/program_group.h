// The installer's program group: a DDE conversation with Program Manager that asks for the
// group "Pricemill" with the items "Pricemill 1.6" (the converter) and "Read Me", and one
// that removes it.
#pragma once

#include "platform/user/windows.h"

// Registers the window class "DDEClient" that carries the conversation; nonzero on success.
int RegisterDdeClientClass(HINSTANCE instance);

// Makes the group and its items for the converter installed in `installDir`. Gives 0 when no
// server answered (even after Program Manager was started), when there is no window of
// class "PROGMAN", or when the Read Me item was refused; 1 when it was acknowledged.
int CreateProgramManagerGroup(HINSTANCE instance, const char* installDir);

// Asks Program Manager, in the same kind of conversation, to remove the group "Pricemill"
// and its items. Gives 1 when it was acknowledged (a group that is not there is removed
// already); 0 when no server answered or the command was refused (a file of it could not be
// removed).
int DeleteProgramManagerGroup(HINSTANCE instance);

// The client's window procedure.
LRESULT DdeClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
