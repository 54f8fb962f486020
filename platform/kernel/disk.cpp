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

// Each path service turns its DOS path into a host path with ResolveDosPath, then puts the
// question or the change to POSIX. Calls that remove an entry or report its kind look with lstat,
// so a link shows as a link; entering and comparing folders use stat and see what a link leads to.
// The free-space query starts from a drive number instead, and consults a table of overrides, the
// one state kept here, before the file system.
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
  // The root check above comes first, so an override has no effect on a drive without a folder.
  if (auto it = Overrides().find(letter); it != Overrides().end()) {
    blockSize = kSectorSize;  // clusters of one sector, so that any whole kilobyte is exact
    blocks = std::uint64_t(it->second) / blockSize;
  } else {
    struct statvfs fs;
    if (statvfs(root.c_str(), &fs) != 0) return false;
    // f_bavail counts blocks of f_frsize bytes; f_bsize stands in only when that field is zero.
    blockSize = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    blocks = fs.f_bavail;
  }
  // A cluster of the file system's block; at least one sector, at most 64 KB of them.
  std::uint64_t sectors = blockSize / kSectorSize;
  // A block smaller than a sector is recounted in sectors: 10 blocks of 256 bytes become 5
  // clusters of 512.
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
  // chdir moves the whole process, so later relative paths without a drive letter resolve from the
  // new folder.
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && chdir(host.c_str()) == 0;
}

bool DosMakeDirectory(LPCSTR dosPath) {
  std::string host;
  // Missing also covers an absent parent; mkdir then fails, since it makes one level only.
  if (!dosPath || ResolveDosPath(dosPath, host) != PathLookup::Missing) return false;
  return mkdir(host.c_str(), 0777) == 0;
}

DosEntryStatus DosGetEntry(LPCSTR dosPath) {
  std::string host;
  // A null path counts as NoDrive and so ends as Unknown, not as Missing.
  const PathLookup found = dosPath ? ResolveDosPath(dosPath, host) : PathLookup::NoDrive;
  if (found == PathLookup::Missing) return {DosEntry::Missing, 0};
  struct stat st;
  if (found != PathLookup::Found || lstat(host.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) return {DosEntry::Link, 0};
  if (S_ISDIR(st.st_mode)) return {DosEntry::Folder, 0};
  if (S_ISREG(st.st_mode)) return {DosEntry::File, std::uint64_t(st.st_size)};
  return {DosEntry::Other, 0};
}

bool DosDeleteFile(LPCSTR dosPath) {
  std::string host;
  if (!dosPath || ResolveDosPath(dosPath, host) != PathLookup::Found) return false;
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(host.c_str()) == 0;
}

bool DosRemoveDirectory(LPCSTR dosPath, bool* notEmpty) {
  if (notEmpty) *notEmpty = false;
  std::string host;
  if (!dosPath || ResolveDosPath(dosPath, host) != PathLookup::Found) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (rmdir(host.c_str()) == 0) return true;
  // errno must be read right after rmdir; POSIX allows either code for a folder with entries.
  if (notEmpty) *notEmpty = errno == ENOTEMPTY || errno == EEXIST;
  return false;
}

bool DosSameEntry(LPCSTR a, LPCSTR b) {
  std::string hostA, hostB;
  struct stat sa, sb;
  // Device and inode together identify an entry; the && order ensures both stat buffers are filled
  // before they are compared.
  return a && b && ResolveDosPath(a, hostA) == PathLookup::Found &&
         ResolveDosPath(b, hostB) == PathLookup::Found && stat(hostA.c_str(), &sa) == 0 &&
         stat(hostB.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DosIsDriveRootOrHome(LPCSTR dosPath) {
  std::string host;
  struct stat folder;
  if (!dosPath || ResolveDosPath(dosPath, host) != PathLookup::Found || stat(host.c_str(), &folder) != 0)
    return false;
  const auto same = [&folder](const std::string& other) {
    struct stat st;
    return !other.empty() && stat(other.c_str(), &st) == 0 && st.st_dev == folder.st_dev &&
           st.st_ino == folder.st_ino;
  };
  // Tested apart from the letters because WIN16_DRIVE_C and WIN16_DRIVE_Z can point those drives
  // elsewhere.
  if (same("/") || same(HomeDirectory())) return true;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (same(DriveRoot(letter))) return true;
  return false;
}

void OverrideDriveFreeSpace(char letter, std::int64_t bytes) {
  // Zero is a real override, a full drive; only a negative count restores the file system's own
  // figure.
  if (bytes < 0)
    Overrides().erase(AsciiUpper(letter));
  else
    Overrides()[AsciiUpper(letter)] = bytes;
}

}  // namespace win16
