// What the dialogs of both programs have in common: where they open, how a modal one is run,
// how a dialog that only informs ends, and the box that says a program could not start.
#pragma once

#include "platform/user/windows.h"

// Moves `dialog`, keeping its size, so that its centre lies on the centre of `over`'s client
// area (the program's main window), `offset` pixels lower. Called when a dialog opens, with
// offset 0. Divisions are 16-bit and truncate; nothing keeps the dialog on the screen.
void CenterDialog(HWND dialog, HWND over, INT16 offset);

// Runs the dialog template `name` of `instance` modally over `owner`, with `procedure`, and
// gives what the dialog ended with (-1 when it could not be made).
int RunDialog(HINSTANCE instance, HWND owner, LPCSTR name, DLGPROC procedure);

// The closing of a dialog whose buttons are OK and Cancel: OK ends it with 1; Cancel, Esc and
// the close box end it with 0. Gives TRUE for the messages it handled.
BOOL EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam);

// A start-up failure before there is a window to own a message: string `stringId` of
// `instance` in a box with no owner and no caption of its own. Gives `exitValue`.
int ShowStartupFailure(HINSTANCE instance, int stringId, int exitValue);
