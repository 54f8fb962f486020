// The installer's file copier: one file from the installer's folder into the installation
// folder, in chunks of 5001 bytes, with its progress told before it starts and after every
// chunk; and the percentages that the gauge shows for the copy's progress.
#pragma once

#include <functional>
#include <string>

#include "platform/user/windows.h"

// One attempt's copy: where from, where to, and how far.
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

// The percentage that the gauge shows while the files are copied, and the one of the
// program-group step that follows, for what `copy` has copied so far.
INT16 CopyPercentage(const CopyContext& copy);
INT16 GroupPercentage(const CopyContext& copy);

// The progress of a copy as the gauge shows it: the percentage and two status lines (which
// may hold tabs), "Copying:\t\tc:\...\prcmil.exe" and "To:\t\tc:\prcmil\prcmil.exe".
using CopyProgress = std::function<void(INT16 percentage, const char* line1, const char* line2)>;

// Copies `fileName` from copy.sourceDir to copy.targetDir, adding what it writes to
// copy.bytesCopied and telling `progress` how far it is. Gives 1 when the whole
// file was copied, 0 after a failure whose message box (owned by `window`) it has shown: the
// source cannot be opened, the target cannot be created, a read fails, or a write or the
// final flush fails (a full disk). The target's name gets the new file only when it is
// complete: after a failure, or a kill, it still names what it named before (or nothing),
// and no partial copy is left.
int CopyInstallFile(HWND window, CopyContext& copy, const char* fileName, const CopyProgress& progress);
