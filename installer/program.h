// The installer's program-wide state: one installation, one main window.
#pragma once

#include <string>

#include "common/center_dialog.h"
#include "common/settings_names.h"
#include "platform/user/windows.h"

// The copier's state for one attempt: where from, where to, and how far.
struct CopyContext {
  // The installer's own folder as its program file names it, in its real letter case (two
  // folders may differ in case alone), ending in a backslash; lower-cased only where shown.
  std::string sourceDir;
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
  std::string typed;  // what the destination dialog read, as the user typed it
  CopyContext copy;
  GaugeLayout gauge;
  bool groupCreated = false;
};

extern InstallState Install;

// The destination field holds at most this many bytes (UTF-8): the limit of the period's
// 80-byte buffers, within which every Program Manager command fits its 200 bytes.
inline constexpr int kDestinationLimit = 74;

// The percentage that the copier shows for `bytes` copied, and the one of the group step.
INT16 CopyPercentage(LONG bytes);
INT16 GroupPercentage(LONG bytes);

