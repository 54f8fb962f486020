// The private-profile service over INI files; see profile.h.
#include "platform/kernel/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/kernel/dospath.h"
#include "platform/kernel/ini_text.h"

namespace win16 {
namespace {

bool HasDirectory(const char* name) {
  return std::strpbrk(name, "\\/:") != nullptr;
}

// The whole file, or nothing when it cannot be read (a missing file reads as empty).
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
  std::string text;
  char chunk[8192];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, size_t(n));
  }
  close(fd);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Makes every missing folder of `dir`.
bool MakeDirectories(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file itself where `path` is a symbolic link, so that a link to a settings file kept
// elsewhere stays a link.
std::string ThroughLinks(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

// Replaces the file at `path` by `text`: a new file beside it, flushed, renamed over it.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat old;
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string WindowsDirectory() {
  if (const char* dir = std::getenv("WIN16_WINDOWS_DIR"); dir && *dir) return dir;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/pricemill";
  return HomeDirectory() + "/.config/pricemill";
}

std::string ProfilePath(LPCSTR file) {
  if (!HasDirectory(file)) return WindowsDirectory() + "/" + file;
  std::string host;
  ResolveDosPath(file, host);
  return host;
}

}  // namespace win16

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int size, LPCSTR file) {
  if (!buffer || size <= 0) return 0;
  std::optional<std::string> value;
  if (section && key && file) {
    if (const std::optional<std::string> text = win16::ReadWholeFile(win16::ProfilePath(file)))
      value = win16::FindIniValue(*text, section, key);
  }
  const char* source = value ? value->c_str() : (defaultValue ? defaultValue : "");
  const size_t length = std::min(std::strlen(source), size_t(size - 1));
  std::memcpy(buffer, source, length);
  buffer[length] = '\0';
  return int(length);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section || !key || !value || !file || !*file) return FALSE;
  if (!win16::CanStoreIniValue(section, key, value)) return FALSE;
  const std::string path = win16::ThroughLinks(win16::ProfilePath(file));
  // The Windows directory is made on the first write; any other folder must exist.
  if (!win16::HasDirectory(file) && !win16::MakeDirectories(win16::FolderOf(path))) return FALSE;

  // One writer at a time, between all programs: the lock file stays, the settings file is
  // replaced whole, so a reader always sees either the old file or the new one.
  const std::string lockPath = path + ".lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock < 0) return FALSE;
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lock);
      return FALSE;
    }
  }
  bool ok = false;
  struct stat existing;
  const bool readOnly = stat(path.c_str(), &existing) == 0 && access(path.c_str(), W_OK) != 0;
  if (readOnly) {
    // A settings file the user made read-only is left alone.
  } else if (const std::optional<std::string> text = win16::ReadWholeFile(path)) {
    ok = win16::ReplaceFile(path, win16::WithIniValue(*text, section, key, value));
  }
  close(lock);  // releases the lock
  return ok ? TRUE : FALSE;
}
