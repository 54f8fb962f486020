// Removing an installation: what the installer made, and nothing else. It holds the
// installer's lock, so that it never runs beside an installation. The menu group goes
// through Program Manager; then each of the three files the installation copied while it
// is still what was installed (the manifest says; without one, while it is byte for byte
// the file this installer ships), the manifest, and the folder when the installation made
// it, it is left empty, and it is no drive's root or home; a link is never followed. Last,
// in one write, the settings' "base" and "help" keys (their section too when nothing else is
// left in it): a removal killed before that can be run again, and one that finds "help", the
// menu group or a manifest without "base" finishes what is left. What the user made stays:
// CSVs, price files, changed files, other files in the folder, the converter's own keys.
#pragma once

#include <string>
#include <vector>

#include "platform/user/windows.h"

// What the settings and the menu say is installed.
struct RecordedRemoval {
  // The installation folder the settings record ("base", else the "help" that a killed
  // removal left), or empty when neither is an absolute drive path ("c:\prcmil").
  std::string folder;
  bool tooLong = false;  // a key longer than any path: it cannot be read whole
  bool group = false;    // the menu group is there
};
RecordedRemoval RecordedInstallation();

struct RemovalReport {
  std::vector<std::string> remains;  // what could not be removed, each with why
  bool folderKept = false;           // the folder holds files of the user's, and stays
};

// Removes the installation in `folder` (RecordedInstallation's; empty for none: the group
// and the record alone).
RemovalReport RemoveInstallation(HINSTANCE instance, const std::string& folder);

// The words of the end: "Pricemill has been removed." or what remains, one line each.
std::string RemovalMessage(const std::string& folder, const RemovalReport& report);

// The whole removal as the user sees it, over `window`: the question (unless `ask` is
// false), the removal and the message at the end, or the message that there is nothing to
// remove, or that an installation runs (`installerRuns`: another holds the installer's
// lock) and nothing is removed. Gives the exit status: 0 when everything was removed (or
// there was nothing), 1 when something remains, an installation runs, or the user said No.
int RunRemoval(HWND window, bool ask, bool installerRuns);
