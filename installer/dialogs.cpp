// The welcome and destination dialogs; see dialogs.h.
#include "installer/dialogs.h"

#include <cstdint>

#include "installer/program.h"
#include "installer/resources.h"

namespace {

constexpr UINT kWelcomeTimer = 1;  // the welcome closes itself when it fires
// Where the destination dialog puts what was typed: its caller's string, given as the
// dialog's parameter and kept with the dialog.
constexpr char kTypedProperty[] = "TypedDestination";

}  // namespace

bool AskForDestination(HWND owner, std::string& typed) {
  return DialogBoxParam(Install.instance, "directory", owner, DIRECTORYMSGPROC,
                        LPARAM(reinterpret_cast<std::uintptr_t>(&typed))) == 1;
}

BOOL WELCOMEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog, Install.mainWindow, 0);
      if (!SetTimer(dialog, kWelcomeTimer, 2500, nullptr)) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_TIMER:
      KillTimer(dialog, kWelcomeTimer);
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
  }
  return EndOnOkOrCancel(dialog, message, wParam);
}

BOOL DIRECTORYMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetProp(dialog, kTypedProperty, reinterpret_cast<HANDLE>(std::uintptr_t(lParam)));
      CenterDialog(dialog, Install.mainWindow, 0);
      // The field takes no more than the installer can hold, typed or pasted; what it reads
      // is then the whole of what the user sees.
      SendDlgItemMessage(dialog, kDirectoryField, EM_LIMITTEXT, kDestinationLimit, 0);
      SetDlgItemText(dialog, kDirectoryField, "c:\\prcmil");
      SendDlgItemMessage(dialog, kDirectoryField, EM_SETSEL, 0, MAKELPARAM(0, 32767));
      SetFocus(GetDlgItem(dialog, kDirectoryField));
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // Read with room to spare, so that a text longer than the limit (set by a program
        // rather than typed) is seen whole and refused, never cut into another folder.
        char text[4 * kDestinationLimit];
        GetDlgItemText(dialog, kDirectoryField, text, sizeof text);
        if (auto* typed = reinterpret_cast<std::string*>(GetProp(dialog, kTypedProperty))) *typed = text;
      }
      break;
  }
  return EndOnOkOrCancel(dialog, message, wParam);
}
