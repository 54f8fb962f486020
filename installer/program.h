// The installer's program-wide handles, one copy per running instance, and what it was
// started to do.
#pragma once

#include <cstdint>

#include "common/dialogs.h"
#include "common/settings_names.h"
#include "platform/user/windows.h"

struct InstallState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;     // the black backdrop the gauge is drawn on; it owns every dialog
  HCURSOR waitCursor = nullptr;  // the system hourglass, loaded when the main window is made
};

extern InstallState Install;

// What the command line asked for, and what the start found: handed to the main window
// when it is made (CreateWindow's parameter), which runs it in its start timer.
struct InstallerStart {
  enum class Task : std::uint8_t { Install, Remove, RemoveWithoutAsking } task = Task::Install;
  bool anotherInstallerRuns = false;  // another installer, or removal, holds the installer's lock
};

// The main window's one timer: the installation (or the removal) starts when it first fires,
// once the window is on the screen.
inline constexpr UINT kStartTimer = 1;
