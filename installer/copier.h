// The installer's file copier: one file from the installer's folder into the installation
// folder, in chunks of 5001 bytes, with the gauge redrawn before it starts and after every
// chunk.
#pragma once

#include "installer/program.h"

// Copies `fileName` from Install.copy.sourceDir to Install.copy.targetDir, adding what it
// writes to Install.copy.bytesCopied. Gives 1 when the whole file was copied, 0 after a
// failure whose message box (owned by `window`) it has shown: the source cannot be opened,
// the target cannot be created, a read fails, or a write or the final flush fails (a full
// disk). The target's name gets the new file only when it is complete: after a failure, or
// a kill, it still names what it named before (or nothing), and no partial copy is left.
int CopyInstallFile(HWND window, const char* fileName);
