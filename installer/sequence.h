// The installation sequence: the welcome, then attempts until one completes or the user
// leaves. It runs once, in the main window's start timer; the window is closed afterwards.
#pragma once

#include "platform/user/windows.h"

void RunInstallation(HWND window);
