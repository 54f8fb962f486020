// The converter's program-wide state, one copy per running instance.
#pragma once

#include "common/dialogs.h"
#include "common/settings_names.h"
#include "converter/engine/conversion_type.h"
#include "platform/kernel/dospath.h"
#include "platform/user/windows.h"

// "Pricemill": the window class's name, the name of the menu, icon, cursor and accelerator
// resources, and the caption of every message box the converter shows after start-up.
extern char ProgramName[20];
inline constexpr const char* kProgramVersion = "1.6";  // as the window's title shows it
extern HWND MainWindow;                                // 0 until created
extern HINSTANCE ProgramInstance;
extern char HelpDirectory[win16::kPathCapacity];      // the help file's folder, read when the window is made
extern engine::ConversionType CurrentConversionType;  // 0 until a conversion command sets it
extern HCURSOR ProgramCursor;
extern HACCEL Accelerators;  // 0 when the window is never shown

// The folder of the help file, as the main window takes it when it is made: the settings'
// "help" folder whenever there is one; else c:\finance when the help file is there; else the
// folder of the help file installed with the program (share/pricemill beside the folder of
// an installed program, or the program's own folder, as in the build tree), in DOS form; else
// c:\finance, where Help, Contents then finds nothing.
void FindHelpDirectory(char (&directory)[win16::kPathCapacity]);

// The help file's path: HelpDirectory and "\prcmil.hlp".
void HelpFilePath(char (&path)[win16::kPathCapacity]);
