// The Program Manager client. The conversation itself (DDE with the desktop's Program
// Manager) is not built yet: CreateProgramManagerGroup reports that no group was made, and
// the installation ends with the message that names the installed program's path.
#include "installer/program_group.h"

namespace {

LRESULT DdeClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int RegisterDdeClientClass(HINSTANCE instance) {
  WNDCLASS existing;
  if (GetClassInfo(instance, "DDEClient", &existing)) return 1;
  WNDCLASS wc{};
  wc.lpfnWndProc = DdeClientProc;
  wc.cbWndExtra = 2;  // the server's window
  wc.hInstance = instance;
  wc.lpszClassName = "DDEClient";
  return RegisterClass(&wc) != 0;
}

int CreateProgramManagerGroup(HINSTANCE, const char*) { return 0; }
