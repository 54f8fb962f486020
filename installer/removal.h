// Removing an installation: what the installer made, and nothing else. The menu group goes
// through Program Manager; then the three files it copied, each only where it is a plain
// file, and the folder when that leaves it empty; then the settings' "base" and "help" keys
// (their section too when nothing else is left in it). What the user made stays: CSVs,
// price files, other files in the folder, the converter's remembered paths.
#pragma once

#include <string>
#include <vector>

#include "platform/user/windows.h"

// The installation folder that the settings record ("base"), or empty when there is none
// or it is not an absolute drive path ("c:\prcmil").
std::string RecordedInstallation();

struct RemovalReport {
  std::vector<std::string> remains;  // what could not be removed, each with why
  bool folderKept = false;           // the folder holds files of the user's, and stays
};

// Removes the installation in `folder` (RecordedInstallation's).
RemovalReport RemoveInstallation(HINSTANCE instance, const std::string& folder);

// The words of the end: "Pricemill has been removed." or what remains, one line each.
std::string RemovalMessage(const std::string& folder, const RemovalReport& report);

// The whole removal as the user sees it, over `window`: the question (unless `ask` is
// false), the removal and the message at the end, or the message that there is nothing to
// remove. Gives the exit status: 0 when everything was removed (or there was nothing), 1
// when something remains or the user said No.
int RunRemoval(HWND window, bool ask);
