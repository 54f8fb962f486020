// The conversion dialog.
#include "converter/app/conversion_dialog.h"

BOOL FILEPMPTMSGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
void InitOpenFileRecord(HWND) {}
