// Dialogs made from a template, for DialogBox and the message boxes.
#pragma once

#include "platform/user/resource_table.h"

namespace win16 {

// Makes the dialog and its controls, sends WM_INITDIALOG (with `init` as lParam) and gives
// the initial focus; shows it when the template says visible.
HWND CreateDialogFromTemplate(const DialogResource& t, HWND owner, DLGPROC procedure, LPARAM init);

// Runs the dialog modally over `owner` (whose input is blocked meanwhile) until EndDialog,
// and gives its result; -1 when it could not be made.
int RunModalDialog(const DialogResource& t, HWND owner, DLGPROC procedure, LPARAM init);

}  // namespace win16
