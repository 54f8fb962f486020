// Files written whole or not at all: a new file beside the old, renamed over it; see replace.h.
#include "platform/kernel/replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/kernel/dospath.h"
#include "platform/kernel/text.h"

namespace win16 {
namespace {

// What a temporary name adds to the target's name: the marker and six letters or digits.
constexpr char kMarker[] = ".pricemill-";
constexpr size_t kSuffixLength = 6;

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name a folder holds, in bytes.
constexpr size_t kNameLimit = 255;

// What every temporary name of `target` begins with: the target's name and the marker. A name
// too long to take the marker and the six letters within the file-name limit is cut, without
// splitting a character, and followed by "~" and a hash of the whole name, so that the
// temporary names of two long targets still differ.
std::string TemporaryPrefix(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = NameOf(target);
  const size_t added = sizeof kMarker - 1 + kSuffixLength;
  if (name.size() + added > kNameLimit) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const unsigned char c : name) hash = (hash ^ c) * 16777619u;
    constexpr size_t kTagLength = 9;  // "~" and eight hex digits
    char tag[kTagLength + 1];
    std::snprintf(tag, sizeof tag, "~%08x", unsigned(hash));
    size_t keep = kNameLimit - added - kTagLength;
    while (keep > 0 && IsUtf8Continuation(name[keep])) --keep;
    name = name.substr(0, keep) + tag;
  }
  return folder + name + kMarker;
}

bool IsSuffixCharacter(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// A name of the temporary pattern that nothing uses yet is made by `claim`, which gives
// false with EEXIST when the name is taken.
template <class Claim>
bool ClaimTemporaryName(const std::string& target, std::string& name, Claim claim) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kSuffixLength];
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
      for (size_t i = 0; i < kSuffixLength; ++i) random[i] = (unsigned char)(std::rand());
    }
    name = TemporaryPrefix(target);
    for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
    if (claim(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// Every new file is held with a write lock on it for as long as its writer lives, so that a
// temporary name of a file whose writer was killed can be told from one still being written:
// only the first can be locked by somebody else.
bool LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Gives the unnamed file its temporary name, so that it can be renamed over the target.
bool NameUnnamedFile(Replacement& r) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", r.fd);
  return ClaimTemporaryName(r.target, r.temporary, [&](const std::string& name) {
    if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    // Without /proc, a process allowed to do so links the descriptor itself.
    return linkat(r.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  });
}

}  // namespace

bool ReplaceFileWith(const std::string& target, const std::string& text, mode_t mode) {
  Replacement r;
  if (!BeginReplacement(target, mode, r)) return false;
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(r.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      AbandonReplacement(r);
      return false;
    }
    done += size_t(n);
  }
  return CommitReplacement(r);
}

bool BeginReplacement(const std::string& target, mode_t mode, Replacement& r) {
  r = Replacement{};
  r.target = target;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  RemoveAbandonedReplacements(target);
  const std::string folder = FolderOf(target);
  r.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (r.fd >= 0) return LockWhole(r.fd) || (AbandonReplacement(r), false);
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  // A file system without unnamed files: a temporary name from the start.
  const bool made = ClaimTemporaryName(target, r.temporary, [&](const std::string& name) {
    r.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return r.fd >= 0;
  });
  if (made) LockWhole(r.fd);
  return made;
}

namespace {

// A replaced file's pages are freed by whoever lets go of it last, and for a large file that
// takes long: about 50 ms for 200 MB on tmpfs, a quarter of a whole conversion. The writer
// keeps such a file open across the rename, so that the rename does not free it, and hands
// that open file to a process of its own, which lets go of it last: the writer is done at
// once. The old file never gets a second name, so a writer killed at any moment leaves
// nothing behind: the system lets go of its open files.
constexpr off_t kLargeReplaced = off_t(16) << 20;

// Closes `fd` in a detached process of its own, after the writer's own copy of it is
// closed, so that the freeing happens there. That process holds none of the writer's other
// files, so no lock of the writer's outlives the writer. Where no process can be had, the
// file is let go of here and now.
void CloseLater(int fd) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    close(fd);
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      // Everything but the old file and the end of the pipe that says the writer let go.
      const unsigned low = unsigned(std::min(fd, ready[0])), high = unsigned(std::max(fd, ready[0]));
      if (low > 3) close_range(3, low - 1, 0);
      if (high > low + 1) close_range(low + 1, high - 1, 0);
      close_range(high + 1, ~0U, 0);
      char c;
      while (read(ready[0], &c, 1) < 0 && errno == EINTR) {
      }
      close(fd);
      _exit(0);
    }
    _exit(0);
  }
  if (child > 0) {
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(fd);
  close(ready[0]);
  close(ready[1]);  // the other process goes on now, and closes the last copy
}

}  // namespace

bool CommitReplacement(Replacement& r) {
  if (r.fd < 0) return false;
  bool ok = true;
  int retired = -1;  // the large replaced file, held open while it is replaced
  struct stat old;
  if (lstat(r.target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (old.st_size >= kLargeReplaced && old.st_nlink == 1)
      retired = open(r.target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // The replaced file's mode, and its owner: root writing a user's file leaves it theirs.
    if (geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
      if (fchown(r.fd, old.st_uid, old.st_gid) != 0) ok = false;
    }
    mode_t mode = old.st_mode & 07777;
    if (r.program) mode |= (mode & 0444) >> 2;
    ok = ok && fchmod(r.fd, mode) == 0;
  }
  ok = ok && fsync(r.fd) == 0;
  if (ok && r.temporary.empty()) ok = NameUnnamedFile(r);
  const bool closed = close(r.fd) == 0;
  r.fd = -1;
  ok = ok && closed && rename(r.temporary.c_str(), r.target.c_str()) == 0;
  if (!ok && !r.temporary.empty()) unlink(r.temporary.c_str());
  r.temporary.clear();
  if (retired >= 0) {
    if (ok)
      CloseLater(retired);
    else
      close(retired);  // the old file still has its own name
  }
  return ok;
}

void AbandonReplacement(Replacement& r) {
  if (r.fd >= 0) close(r.fd);
  if (!r.temporary.empty()) unlink(r.temporary.c_str());
  r.fd = -1;
  r.temporary.clear();
}

void RemoveAbandonedReplacements(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = NameOf(TemporaryPrefix(target));
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool pattern = true;
    for (size_t i = prefix.size(); i < name.size(); ++i) pattern = pattern && IsSuffixCharacter(name[i]);
    if (!pattern) continue;
    // Its writer is gone when its lock can be had; a live writer's file is left alone.
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockWhole(fd)) unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

}  // namespace win16
