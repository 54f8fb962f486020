// The converter's program-wide state, one copy per running instance.
#pragma once

#include "common/dialogs.h"
#include "common/settings_names.h"
#include "converter/engine/conversion_type.h"
#include "platform/user/windows.h"

// "Pricemill": the window class's name, the name of the menu, icon, cursor and accelerator
// resources, and the caption of every message box the converter shows after start-up.
extern char ProgramName[20];
extern HWND MainWindow;                  // 0 until created
extern HINSTANCE ProgramInstance;
extern char HelpDirectory[80];          // the help file's folder, read when the window is made
extern engine::ConversionType CurrentConversionType;  // 0 until a conversion command sets it
extern HCURSOR ProgramCursor;
extern HACCEL Accelerators;             // 0 when the window is never shown

// The help file's path: HelpDirectory and "\prcmil.hlp".
void HelpFilePath(char (&path)[256]);
