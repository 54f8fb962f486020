#include "converter/app/program.h"

char ProgramName[20];
HINSTANCE ProgramInstance;
HWND MainWindow;
ConversionType CurrentConversionType;
