#include "converter/app/program.h"

#include <cstdio>

char ProgramName[20];
HINSTANCE ProgramInstance;
HWND MainWindow;
char HelpDirectory[80];
engine::ConversionType CurrentConversionType;
HCURSOR ProgramCursor;
HACCEL Accelerators;

void HelpFilePath(char (&path)[256]) { std::snprintf(path, sizeof path, "%s\\prcmil.hlp", HelpDirectory); }
