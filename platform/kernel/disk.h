// The DOS services of drives and directories that the installer uses: free space (36h),
// change directory (3Bh) and make directory (39h), on DOS paths (dospath.h).
#pragma once

#include <cstdint>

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

}  // namespace win16
