// What the shell offers its tests and nothing else: Program Manager's window, and a way to
// end it so that each test starts with none. The programs never call these.
#pragma once

#include "platform/user/windows.h"

namespace win16 {

// Program Manager's window, or null while it is not running.
HWND ProgramManagerWindow();
// Ends Program Manager's task and window.
void StopProgramManager();

}  // namespace win16
