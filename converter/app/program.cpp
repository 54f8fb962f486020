#include "converter/app/program.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/text.h"

char ProgramName[20];
HINSTANCE ProgramInstance;
HWND MainWindow;
char HelpDirectory[80];
engine::ConversionType CurrentConversionType;
HCURSOR ProgramCursor;
HACCEL Accelerators;

// The help file in the help folder, joined as every DOS path is: a drive root keeps its one
// backslash (c:\prcmil.hlp).
void HelpFilePath(char (&path)[256]) { win16::CopyCut(win16::JoinDosPath(HelpDirectory, "prcmil.hlp"), path, sizeof path); }
