// The converter's program-wide state, one copy per running instance.
#pragma once

#include "converter/engine/conversion_type.h"
#include "platform/user/windows.h"

// "Pricemill": the window class's name, the name of the menu, icon, cursor and accelerator
// resources, and the caption of every message box the converter shows after start-up.
extern char ProgramName[20];
extern HINSTANCE ProgramInstance;
extern HWND MainWindow;  // 0 until it is created
extern ConversionType CurrentConversionType;  // 0 until a conversion command sets it

// The settings file's name, shared with the installer.
#include "common/settings_names.h"
