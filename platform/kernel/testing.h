// What the kernel offers its tests and nothing else: figures that show what a test left
// behind, and stand-ins for what a test cannot arrange for real (a drive's free space, the
// program's own file, memory running out). The programs never call these.
#pragma once

#include <cstdint>
#include <string>

namespace win16 {

// How many atoms live, for tests that check that a conversation left none behind.
int LiveAtomCount();

// How many global memory blocks live, for tests that check that a conversation freed all
// it made.
int LiveGlobalBlocks();
// Every GlobalAlloc from now on fails while `fail` is true.
void FailGlobalAlloc(bool fail);

// Drive `letter` reports `bytes` free (in clusters of one 512-byte sector) instead of its
// folder's real figure; a negative value takes the override away.
void OverrideDriveFreeSpace(char letter, std::int64_t bytes);

// Every CommitReplacementFile from now on fails while `fail` is true, as a final flush or a
// rename that the disk refuses would: the new file goes and the old one stays.
void FailReplacementCommits(bool fail);

// Every ReadFileAt whose bytes would include the file's byte at `offset` fails from now on,
// as a disk's read error there would; UINT64_MAX takes the failure away.
void FailReadsOfByte(std::uint64_t offset);

// For tests that run a program inside their own process: the program's file is `hostPath`
// (empty: the real one again).
void OverrideModuleFileName(const std::string& hostPath);

}  // namespace win16
