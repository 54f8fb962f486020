// The windowing part of the layer as the programs use it: windows, message boxes and the
// program entry.
#pragma once

#include "platform/kernel/wintypes.h"

WIN16_DECLARE_HANDLE(HWND);

// Show states.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

// Message boxes: buttons, icons and answers.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Shows `text` in a modal box with `caption` (the program's name when null) and waits for
// OK; gives the button pressed. Where there is no display the box is one line on standard
// error, "caption: text", answered OK at once.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The program's entry, which the layer's main calls: the instance, the previous instance
// (null for the first running instance), the command line without the program's name, and
// the initial show state. Its result is the process's exit status.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);

namespace win16 {

// True when a display is there to show windows on (DISPLAY or WAYLAND_DISPLAY is set).
bool HaveDisplay();

// How message boxes are shown where there is a display. The windowing layer installs its
// own; until it does, boxes take the headless form there too.
using MessageBoxShower = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void SetMessageBoxShower(MessageBoxShower shower);

}  // namespace win16
