// The shell: WinExec, and Program Manager, the desktop's program groups.
//
// "PROGMAN" is the layer's own Program Manager: a task in this process with a hidden window
// of class "PROGMAN" that serves DDE on application and topic "PROGMAN" and turns the
// commands CreateGroup and AddItem into the desktop's menu (a menu folder and one entry per
// item, as the freedesktop.org menu rules have them: menu_entries.h), and DeleteGroup into
// their removal, of the files that carry the group's mark only.
#pragma once

#include "platform/user/windows.h"

// Starts the program that `commandLine` names: its first word is a program (a DOS or host
// path; "PROGMAN" is Program Manager), the rest its arguments. Gives a value above 31 when
// it started, 2 when there is no such program.
UINT WinExec(LPCSTR commandLine, UINT showState);

namespace win16 {

// Whether Program Manager has the group `group` (any file of it in the desktop's menu).
bool ProgramManagerHasGroup(LPCSTR group);

}  // namespace win16
