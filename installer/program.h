// The installer's program-wide record: one program, one main window, one installation.
#pragma once

#include "common/dialogs.h"
#include "common/settings_names.h"
#include "platform/user/windows.h"

struct InstallState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;     // the black backdrop the gauge is drawn on; it owns every dialog
  HCURSOR waitCursor = nullptr;  // the system hourglass, loaded when the main window is made
  // Started with --uninstall: the timer removes the installation instead (asking first
  // unless --yes was given), and the program ends with the removal's status.
  bool removing = false;
  bool askFirst = true;
  bool anotherInstallerRuns = false;  // another installer, or removal, holds the installer's lock
  int exitValue = 0;
};

extern InstallState Install;
