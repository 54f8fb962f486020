// The drive and directory services over the host's file systems; see disk.h.
#include "platform/kernel/disk.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/kernel/dospath.h"
#include "platform/kernel/testing.h"
#include "platform/kernel/text.h"

namespace win16 {
namespace {

constexpr WORD kSectorSize = 512;

std::map<char, std::int64_t>& Overrides() {
  static std::map<char, std::int64_t> overrides;
  return overrides;
}

}  // namespace

bool DosDiskFreeSpace(int drive, DWORD& availableClusters, WORD& sectorsPerCluster, WORD& bytesPerSector) {
  if (drive < 1 || drive > 26) return false;
  const char letter = char('A' + drive - 1);
  const std::string root = DriveRoot(letter);
  if (root.empty()) return false;
  std::uint64_t blockSize = 4096, blocks = 0;
  if (auto it = Overrides().find(letter); it != Overrides().end()) {
    blockSize = kSectorSize;  // clusters of one sector, so that any whole kilobyte is exact
    blocks = std::uint64_t(it->second) / blockSize;
  } else {
    struct statvfs fs;
    if (statvfs(root.c_str(), &fs) != 0) return false;
    blockSize = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    blocks = fs.f_bavail;
  }
  // A cluster of the file system's block; at least one sector, at most 64 KB of them.
  std::uint64_t sectors = blockSize / kSectorSize;
  if (sectors < 1) sectors = 1, blocks = blocks * blockSize / kSectorSize;
  if (sectors > 0xFFFF) blocks *= sectors / 0xFFFF, sectors = 0xFFFF;
  sectorsPerCluster = WORD(sectors);
  bytesPerSector = kSectorSize;
  availableClusters = blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(blocks);
  return true;
}

bool DosChangeDirectory(LPCSTR dosPath) {
  std::string host;
  if (!dosPath || ResolveDosPath(dosPath, host) != PathLookup::Found) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && chdir(host.c_str()) == 0;
}

bool DosMakeDirectory(LPCSTR dosPath) {
  std::string host;
  if (!dosPath || ResolveDosPath(dosPath, host) != PathLookup::Missing) return false;
  return mkdir(host.c_str(), 0777) == 0;
}

void OverrideDriveFreeSpace(char letter, std::int64_t bytes) {
  if (bytes < 0)
    Overrides().erase(AsciiUpper(letter));
  else
    Overrides()[AsciiUpper(letter)] = bytes;
}

}  // namespace win16
