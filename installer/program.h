// The installer's program-wide state: one installation, one main window.
#pragma once

#include <string>

#include "common/center_dialog.h"
#include "common/settings_names.h"
#include "platform/user/windows.h"

// The copier's state for one attempt: where from, where to, and how far.
struct CopyContext {
  std::string sourceDir;  // the installer's own folder, lower-cased, ending in a backslash
  std::string targetDir;  // the installation folder, ending in a backslash
  LONG bytesCopied = 0;   // written so far in this attempt, over all files
  // The three files' sizes added up at the start of the attempt, which the percentages are
  // measured against; 0 when they could not be measured.
  LONG totalBytes = 0;
};

// What the progress gauge draws by.
struct GaugeLayout {
  RECT clientRect{};
  INT16 lineHeight = 0;
  INT16 charWidth = 0;
  bool outlineDrawn = false;
};

struct InstallState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  HCURSOR waitCursor = nullptr;
  HCURSOR previousCursor = nullptr;
  char destination[80] = "";  // as typed (74 characters at most), then lower-cased and normalised
  char installDir[80] = "";   // the normalised destination, written to the settings
  CopyContext copy;
  GaugeLayout gauge;
  bool groupCreated = false;
};

extern InstallState Install;

// The percentage that the copier shows for `bytes` copied, and the one of the group step.
INT16 CopyPercentage(LONG bytes);
INT16 GroupPercentage(LONG bytes);

// `folder` (a DOS path) joined with `name` by one backslash, also when the folder is a
// drive root that already ends in one ("c:\" and "prcmil.exe" give "c:\prcmil.exe").
std::string JoinDosPath(const std::string& folder, const std::string& name);
