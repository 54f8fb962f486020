// The kernel's file calls over POSIX descriptors, with share modes as open-file locks.
//
// A share mode is kept as an open-file-description lock on the whole file: deny-write holds
// a read lock, exclusive and deny-read hold a write lock. Opening for writing, or creating
// over a file, first asks whether anyone else holds a lock that forbids it. The locks belong
// to the open file, not to the process, so they also hold between two opens in one program.
//
// Only plain files are opened. A FIFO, a device or a socket behind a name would make a read
// wait forever or never end, so every open is made without waiting (O_NONBLOCK, which plain
// files ignore) and what was opened is looked at before it is used.
#include "platform/kernel/file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/kernel/replace.h"
#include "platform/kernel/testing.h"
#include "platform/kernel/text.h"

namespace {

struct OpenFile {
  int fd = -1;                                    // -1 for a free slot
  std::unique_ptr<win16::Replacement> replacing;  // set for a file made by CreateReplacement
  bool stream = false;                            // a FIFO or a device, from CreateOutput
  // A replacement on a disk: what was written and how much of it the disk was asked to take
  // so far (StartWriteback).
  bool startsWriteback = false;
  off_t written = 0, handedOn = 0;
};

// A replacement's data is made durable when it is committed, and on a disk that flush would
// wait for all of it at the end. So every 8 MB written are handed to the disk at once, without
// waiting (sync_file_range's SYNC_FILE_RANGE_WRITE), while the rest is still being made: the
// commit's flush then finds most of the file written. A memory file system has nothing to
// write; there the hint is not given.
constexpr off_t kWritebackStep = off_t(8) << 20;

bool OnADisk(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  return fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC;
}

void StartWriteback(OpenFile& open, UINT count) {
  open.written += off_t(count);
  if (open.written - open.handedOn < kWritebackStep) return;
  // Only a hint: a disk that cannot take it now still gets the data at the commit's flush.
  (void)sync_file_range(open.fd, open.handedOn, open.written - open.handedOn, SYNC_FILE_RANGE_WRITE);
  open.handedOn = open.written;
}

thread_local std::string lastError;

// Records why a call failed; gives HFILE_ERROR for the caller to return.
HFILE Fail(const char* why) {
  lastError = why;
  return HFILE_ERROR;
}
HFILE FailWithErrno(int error) { return Fail(std::strerror(error)); }

// The phrase for a path that does not lead to a file.
HFILE FailLookup(win16::PathLookup found) {
  if (found != win16::PathLookup::Found) Fail(win16::PathLookupFailure(found));
  return HFILE_ERROR;
}

bool standardOutputUsable = true;

// Handles 0 to 4 are DOS's standard devices; the table's handles start above them.
constexpr HFILE kFirstHandle = 5;
std::vector<OpenFile> openFiles;

HFILE AddHandle(int fd, std::unique_ptr<win16::Replacement> replacing = nullptr, bool stream = false) {
  size_t slot = 0;
  while (slot < openFiles.size() && openFiles[slot].fd >= 0) ++slot;
  if (slot == openFiles.size()) openFiles.emplace_back();
  openFiles[slot] = OpenFile{fd, std::move(replacing), stream};
  return HFILE(slot) + kFirstHandle;
}

OpenFile* Find(HFILE file) {
  if (file < kFirstHandle) return nullptr;
  const size_t slot = size_t(file - kFirstHandle);
  return slot < openFiles.size() && openFiles[slot].fd >= 0 ? &openFiles[slot] : nullptr;
}

int DescriptorOf(HFILE file) {
  const OpenFile* open = Find(file);
  return open ? open->fd : -1;
}

bool SetLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open of the file holds a lock that conflicts with `type`.
bool LockedByOthers(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

bool IsPlainFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A plain file that is already there and that some other open holds with deny-write (or
// exclusively), so that nobody may create over it. Never waits, never follows a link.
bool HeldAgainstWriting(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = IsPlainFile(fd) && LockedByOthers(fd, F_WRLCK);
  close(fd);
  return held;
}

bool EndsWithProgramExtension(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string ext = win16::AsciiLowered(std::string_view(path).substr(path.size() - 4));
  return ext == ".exe" || ext == ".com" || ext == ".bat";
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
  if (!path) return HFILE_ERROR;
  std::string host;
  if (const win16::PathLookup found = win16::ResolveDosPath(path, host); found != win16::PathLookup::Found)
    return FailLookup(found);
  const int access = mode & 0x3;
  const int flags = access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
  const int fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO ? Fail("not a plain file") : FailWithErrno(errno);  // a socket
  const int share = mode & 0x70;
  const char* why = nullptr;
  if (!IsPlainFile(fd))
    why = "not a plain file";
  else if (fcntl(fd, F_SETFL, flags) != 0)
    why = std::strerror(errno);
  else if ((access != OF_READ && LockedByOthers(fd, F_WRLCK)) || LockedByOthers(fd, F_RDLCK) ||
           ((share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_READ) && !SetLock(fd, F_WRLCK)))
    why = "held open by another program";
  else if (share == OF_SHARE_DENY_WRITE && !SetLock(fd, F_RDLCK))
    why = "held open for writing by another program";
  if (why) {
    close(fd);
    return Fail(why);
  }
  return AddHandle(fd);
}

HFILE _lcreat(LPCSTR path, int attribute) {
  if (!path) return HFILE_ERROR;
  std::string host;
  const win16::PathLookup found = win16::ResolveDosPath(path, host);
  if (found != win16::PathLookup::Found && found != win16::PathLookup::Missing) return HFILE_ERROR;
  const bool program = EndsWithProgramExtension(host);
  mode_t mode = program ? 0777 : 0666;
  if (attribute & 1) mode &= ~mode_t(0222);
  // Not O_TRUNC: a file that another program keeps open with deny-write must stay whole.
  // A name that is a symbolic link is replaced by the new file, never written through: a
  // link left in a folder must not make a program overwrite a file elsewhere.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(host.c_str(), flags, mode);
  struct stat link;
  if (fd < 0 && errno == ELOOP && lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      unlink(host.c_str()) == 0)
    fd = open(host.c_str(), flags | O_EXCL, mode);
  if (fd < 0) return HFILE_ERROR;
  if (!IsPlainFile(fd) || fcntl(fd, F_SETFL, O_WRONLY) != 0 || LockedByOthers(fd, F_WRLCK) ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return HFILE_ERROR;
  }
  if (program) {
    struct stat st;
    if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode | ((st.st_mode & 0444) >> 2));
  }
  return AddHandle(fd);
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
  const int fd = DescriptorOf(file);
  if (fd < 0 || (!buffer && count)) return UINT(HFILE_ERROR);
  char* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t n = read(fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      FailWithErrno(errno);
      return UINT(HFILE_ERROR);
    }
    if (n == 0) break;
    done += UINT(n);
  }
  return done;
}

UINT _lwrite(HFILE file, const char* buffer, UINT count) {
  if (file == win16::kStandardOutput && !standardOutputUsable) {
    Fail("standard output is closed");
    return UINT(HFILE_ERROR);
  }
  OpenFile* const open = file == win16::kStandardOutput ? nullptr : Find(file);
  const int fd = file == win16::kStandardOutput ? STDOUT_FILENO : open ? open->fd : -1;
  if (fd < 0 || (!buffer && count)) return UINT(HFILE_ERROR);
  UINT done = 0;
  while (done < count) {
    const ssize_t n = write(fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FailWithErrno(n < 0 ? errno : ENOSPC);
      return UINT(HFILE_ERROR);
    }
    done += UINT(n);
  }
  if (open && open->startsWriteback) StartWriteback(*open, done);
  return done;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  const int fd = DescriptorOf(file);
  if (fd < 0) return HFILE_ERROR;
  const int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
  const off_t at = lseek(fd, offset, whence);
  if (at < 0 || at > 0x7fffffff) return HFILE_ERROR;
  return LONG(at);
}

HFILE _lclose(HFILE file) {
  OpenFile* open = Find(file);
  if (!open) return HFILE_ERROR;
  const int fd = open->fd;
  std::unique_ptr<win16::Replacement> replacing = std::move(open->replacing);
  open->fd = -1;
  if (replacing) {  // never committed: the new file goes, the old one stays
    win16::AbandonReplacement(*replacing);
    return 0;
  }
  return close(fd) == 0 ? 0 : FailWithErrno(errno);
}

namespace win16 {

const std::string& LastFileError() { return lastError; }

void OpenStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) standardOutputUsable = false;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {  // the lowest free descriptor is taken, so it is fd
      dup2(null, fd);
      close(null);
    }
  }
}

bool StandardOutputUsable() { return standardOutputUsable; }

HFILE CreateReplacement(LPCSTR path) {
  if (!path) return HFILE_ERROR;
  std::string host;
  const PathLookup found = ResolveDosPath(path, host);
  if (found != PathLookup::Found && found != PathLookup::Missing) return FailLookup(found);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return Fail(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a plain file; nothing is written there");
  if (HeldAgainstWriting(host)) return Fail("held open by another program");
  auto replacing = std::make_unique<Replacement>();
  const bool program = EndsWithProgramExtension(host);
  if (!BeginReplacement(host, program ? 0777 : 0666, *replacing)) return FailWithErrno(errno);
  replacing->program = program;
  const int fd = replacing->fd;
  const HFILE handle = AddHandle(fd, std::move(replacing));
  Find(handle)->startsWriteback = OnADisk(fd);
  return handle;
}

namespace {

bool& CommitsFail() {
  static bool fail = false;
  return fail;
}

}  // namespace

void FailReplacementCommits(bool fail) { CommitsFail() = fail; }

BOOL CommitReplacementFile(HFILE file) {
  OpenFile* open = Find(file);
  if (!open || !open->replacing) return FALSE;
  std::unique_ptr<Replacement> replacing = std::move(open->replacing);
  open->fd = -1;
  if (CommitsFail()) {  // as a flush or a rename that the disk refuses
    AbandonReplacement(*replacing);
    Fail(std::strerror(EIO));
    return FALSE;
  }
  if (CommitReplacement(*replacing)) return TRUE;
  FailWithErrno(errno);
  return FALSE;
}

HFILE CreateOutput(LPCSTR path) {
  if (!path) return HFILE_ERROR;
  std::string host;
  const PathLookup found = ResolveDosPath(path, host);
  struct stat st;
  if (found == PathLookup::Found && stat(host.c_str(), &st) == 0 &&
      (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    // As the shell's ">" does: a FIFO waits here for its reader.
    const int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FailWithErrno(errno);
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {  // changed meanwhile
      close(fd);
      return Fail("not a plain file; nothing is written there");
    }
    return AddHandle(fd, nullptr, true);
  }
  if (found == PathLookup::Found && stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return Fail(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a plain file; nothing is written there");
  return CreateReplacement(path);
}

bool IsStream(HFILE file) {
  const OpenFile* open = Find(file);
  return open && open->stream;
}

void ReadyStreamForWriting(HFILE file) {
  const int fd = file == kStandardOutput ? STDOUT_FILENO : DescriptorOf(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  constexpr int kWanted = 1 << 20;
  const int now = fcntl(fd, F_GETPIPE_SZ);
  if (now >= 0 && now < kWanted) fcntl(fd, F_SETPIPE_SZ, kWanted);  // refused: it stays as it was
}

bool IsSameOpenFile(HFILE a, HFILE b) {
  const int fa = a == kStandardOutput ? STDOUT_FILENO : DescriptorOf(a);
  const int fb = b == kStandardOutput ? STDOUT_FILENO : DescriptorOf(b);
  struct stat sa, sb;
  return fa >= 0 && fb >= 0 && fstat(fa, &sa) == 0 && fstat(fb, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

// Opens the plain file at `host` of at most `limit` bytes for reading, its size in `size`:
// the descriptor, or -1 with LastFileError saying why. A FIFO or a device is never waited on.
int OpenPlainFile(const std::string& host, size_t limit, size_t& size) {
  const int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    FailWithErrno(errno);
    return -1;
  }
  struct stat st;
  const char* why = nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    why = "not a plain file";
  else if (std::uint64_t(st.st_size) > limit)
    why = "too large";
  if (why) {
    close(fd);
    Fail(why);
    return -1;
  }
  size = size_t(st.st_size);
  return fd;
}

}  // namespace

bool ReadPlainFile(const std::string& host, size_t limit, std::string& text) {
  text.clear();
  size_t size = 0;
  const int fd = OpenPlainFile(host, limit, size);
  if (fd < 0) return false;
  text.reserve(size);  // read into place, not grown piece by piece
  const char* why = nullptr;
  char chunk[65536];
  while (!why) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    if (text.size() + size_t(n) > limit) why = "too large";  // it grew meanwhile
    text.append(chunk, size_t(n));
  }
  close(fd);
  if (!why) return true;
  text.clear();
  Fail(why);
  return false;
}

void MappedFile::Release() {
  if (data_) munmap(data_, size_);
  data_ = nullptr, size_ = 0;
}

bool MapPlainFile(const std::string& host, size_t limit, MappedFile& mapped) {
  size_t size = 0;
  const int fd = OpenPlainFile(host, limit, size);
  if (fd < 0) return false;
  void* data = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  const int error = errno;
  close(fd);
  if (data == MAP_FAILED) {
    FailWithErrno(error);
    return false;
  }
  mapped.data_ = data, mapped.size_ = size;
  return true;
}

std::string NameOnDisk(LPCSTR path) {
  std::string host;
  if (!path || ResolveDosPath(path, host) != PathLookup::Found) return {};
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

std::string FollowLinks(const std::string& host) {
  char resolved[PATH_MAX];
  return realpath(host.c_str(), resolved) ? std::string(resolved) : host;
}

BOOL CreateNewFile(const std::string& host) {
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    FailWithErrno(errno);
    return FALSE;
  }
  close(fd);
  return TRUE;
}

BOOL KeepCopyOf(const std::string& host, const std::string& copyHost) {
  if (link(host.c_str(), copyHost.c_str()) == 0) return TRUE;
  if (errno == EEXIST) {
    FailWithErrno(errno);
    return FALSE;
  }
  // A file system without hard links (or none across its folders): the bytes, copied.
  const int from = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (from < 0 || fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = from < 0 ? errno : EINVAL;
    if (from >= 0) close(from);
    FailWithErrno(error);
    return FALSE;
  }
  const int to =
      open(copyHost.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
  bool copied = to >= 0;
  int error = copied ? 0 : errno;
  std::vector<char> buffer(size_t(1) << 20);
  for (ssize_t got; copied && (got = read(from, buffer.data(), buffer.size())) != 0;) {
    if (got < 0) {
      copied = false, error = errno;
      break;
    }
    for (ssize_t at = 0; copied && at < got;) {
      const ssize_t put = write(to, buffer.data() + at, size_t(got - at));
      if (put <= 0)
        copied = false, error = put < 0 ? errno : ENOSPC;
      else
        at += put;
    }
  }
  if (copied && fsync(to) != 0) copied = false, error = errno;
  if (to >= 0 && close(to) != 0 && copied) copied = false, error = errno;
  close(from);
  if (!copied) {
    if (to >= 0) unlink(copyHost.c_str());
    FailWithErrno(error);
    return FALSE;
  }
  return TRUE;
}

std::int64_t FileSize(HFILE file) {
  const int fd = DescriptorOf(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return std::int64_t(st.st_size);
}

namespace {

std::atomic<std::uint64_t> failingByte{UINT64_MAX};  // read by the threads that read files

}  // namespace

void FailReadsOfByte(std::uint64_t offset) { failingByte = offset; }

long long ReadFileAt(HFILE file, std::uint64_t offset, char* buffer, size_t count) {
  const int fd = DescriptorOf(file);
  if (fd < 0 || (!buffer && count)) return -1;
  if (const std::uint64_t failing = failingByte; failing >= offset && failing - offset < count) return -1;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return static_cast<long long>(done);
}

bool WriteFileAt(HFILE file, std::uint64_t offset, const char* buffer, size_t count) {
  const int fd = DescriptorOf(file);
  if (fd < 0 || (!buffer && count)) return false;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pwrite(fd, buffer + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool SeekFileTo(HFILE file, std::uint64_t offset) {
  const int fd = DescriptorOf(file);
  return fd >= 0 && lseek(fd, off_t(offset), SEEK_SET) == off_t(offset);
}

bool IsOpenFileAt(HFILE file, LPCSTR path) {
  const int fd = DescriptorOf(file);
  std::string host;
  if (fd < 0 || !path || ResolveDosPath(path, host) != PathLookup::Found) return false;
  struct stat open, named;
  return fstat(fd, &open) == 0 && stat(host.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace win16
