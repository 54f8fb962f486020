// The DOS services of drives and directories that the installer uses: free space (36h),
// change directory (3Bh), make directory (39h), remove directory (3Ah), delete file (41h)
// and a file's attributes (43h), on DOS paths (dospath.h). Those that take something away
// never follow a link: a name that is a link is left as it is.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/wintypes.h"

namespace win16 {

// The drive's free space as DOS 36h reports it: available clusters, sectors per cluster and
// bytes per sector, for drive 1 (A:) to 26 (Z:). False when the drive has no folder behind
// it (no mapping) or the folder cannot be asked. Clusters are 512-byte sectors in blocks of
// the file system's own size; a count that does not fit 32 bits is given as the largest.
bool DosDiskFreeSpace(int drive, DWORD& availableClusters, WORD& sectorsPerCluster, WORD& bytesPerSector);

// Makes `dosPath` the current directory; false when it is no directory.
bool DosChangeDirectory(LPCSTR dosPath);

// Makes the directory `dosPath` (one level: its parent must exist), named in lower case;
// false when it cannot be made or is there already.
bool DosMakeDirectory(LPCSTR dosPath);

// What a name is, looked at without following a link.
enum class DosEntry { Missing, File, Folder, Link, Other, Unknown };
struct DosEntryStatus {
  DosEntry kind = DosEntry::Unknown;  // Unknown: the name cannot be told apart or read
  std::uint64_t size = 0;             // of a file
};
DosEntryStatus DosGetEntry(LPCSTR dosPath);

// Deletes the plain file `dosPath`; false for anything else (a link, a folder, a missing
// name) or when it cannot be deleted.
bool DosDeleteFile(LPCSTR dosPath);

// Removes the empty folder `dosPath`; false for a link, a folder that holds anything, or one
// that cannot be removed. `notEmpty` tells the folder holds something.
bool DosRemoveDirectory(LPCSTR dosPath, bool* notEmpty = nullptr);

// True when the two DOS paths name one file or folder, under whatever spelling, drive
// letter or link.
bool DosSameEntry(LPCSTR a, LPCSTR b);

// True when `dosPath` is, under whatever spelling or link, the home directory, the root or
// the folder behind any drive letter: a folder a program must never take away.
bool DosIsDriveRootOrHome(LPCSTR dosPath);

}  // namespace win16
