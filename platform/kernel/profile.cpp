// The private-profile service over INI files; see profile.h.
#include "platform/kernel/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/kernel/dospath.h"
#include "platform/kernel/ini_text.h"
#include "platform/kernel/module.h"
#include "platform/kernel/replace.h"
#include "platform/kernel/text.h"

namespace win16 {
namespace {

bool HasDirectory(const char* name) { return std::strpbrk(name, "\\/:") != nullptr; }

// A settings file is a few hundred bytes; one far larger than this is no settings file, and
// reading it whole would take memory without bound.
constexpr size_t kLargestSettingsFile = size_t(1) << 20;

enum class Settings { Read, Missing, Unusable };

// The whole file into `text`. A missing file is Missing; a FIFO, a device, a socket or a
// directory (also behind a link), a file larger than the limit, or one that cannot be read
// is Unusable: read as no file, never waited on, never replaced.
Settings ReadSettingsText(const std::string& path, std::string& text) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Settings::Missing : Settings::Unusable;
  struct stat st;
  Settings result = Settings::Read;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kLargestSettingsFile)
    result = Settings::Unusable;
  char chunk[8192];
  while (result == Settings::Read) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + size_t(n) > kLargestSettingsFile) result = Settings::Unusable;
    if (n <= 0) break;
    text.append(chunk, size_t(n));
  }
  close(fd);
  if (result != Settings::Read) text.clear();
  return result;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the Windows directory on the first write, but only where its parent exists: a
// home directory that is not there is never made. The one exception is the usual folder
// of settings, ~/.config, which a new account may lack; it is made as the desktop's rules
// ask (private to the user), inside a home that exists.
bool MakeWindowsDirectory(const std::string& dir) {
  if (IsFolder(dir)) return true;
  const std::string parent = FolderOf(dir);
  if (!IsFolder(parent)) {
    const std::string config = DefaultConfigFolder();
    if (parent != config || !IsFolder(HomeDirectory())) return false;
    if (mkdir(config.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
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

// The writers' lock beside the settings file, taken for as long as the descriptor stays
// open. The lock file is made once and stays; a link or anything but a plain file planted
// under its name is refused rather than followed or waited on.
int TakeWritersLock(const std::string& path) {
  const int lock =
      open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (lock < 0) return -1;
  struct stat st;
  if (fstat(lock, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(lock);
    return -1;
  }
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lock);
      return -1;
    }
  }
  return lock;
}

}  // namespace

std::string WindowsDirectory() {
  if (const char* dir = std::getenv("WIN16_WINDOWS_DIR"); dir && *dir) return dir;
  return UserConfigFolder() + "/pricemill";
}

std::string ProfilePath(LPCSTR file) {
  if (!HasDirectory(file)) return WindowsDirectory() + "/" + file;
  std::string host;
  ResolveDosPath(file, host);
  return host;
}

}  // namespace win16

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR file) {
  if (!buffer || size <= 0) return 0;
  if (section && !key && file) {  // the section's key names, NUL after NUL
    std::string text;
    std::vector<std::string> names;
    if (win16::ReadSettingsText(win16::ProfilePath(file), text) == win16::Settings::Read)
      names = win16::IniKeyNames(text, section);
    size_t used = 0;
    bool cut = false;
    for (const std::string& name : names) {
      if (used + name.size() + 2 > size_t(size)) {
        cut = true;
        break;
      }
      std::memcpy(buffer + used, name.c_str(), name.size() + 1);
      used += name.size() + 1;
    }
    buffer[used] = '\0';
    if (used == 0 && size >= 2) buffer[1] = '\0';
    // A list that did not fit gives the buffer's size less two, as the platform's does.
    return cut ? std::max(size - 2, 0) : int(used);
  }
  std::optional<std::string> value;
  if (section && key && file) {
    std::string text;
    if (win16::ReadSettingsText(win16::ProfilePath(file), text) == win16::Settings::Read)
      value = win16::FindIniValue(text, section, key);
  }
  const char* source = value ? value->c_str() : (defaultValue ? defaultValue : "");
  return int(win16::CopyCut(source, buffer, size_t(size)));
}

namespace win16 {
namespace {

// Changes `file` by `change`, under the writers' lock, replaced whole; `removing` when the
// change only takes away (nothing is made for it where there is no file).
template <class Change>
bool ChangeProfile(LPCSTR file, bool removing, Change change) {
  const std::string path = ThroughLinks(ProfilePath(file));
  // What is not there needs no removing: no file, and no folder, is made for it.
  if (removing && access(path.c_str(), F_OK) != 0) return true;
  // The Windows directory is made on the first write; any other folder must exist.
  if (!HasDirectory(file) && !MakeWindowsDirectory(FolderOf(path))) return false;

  // One writer at a time, between all programs: the lock file stays, the settings file is
  // replaced whole, so a reader always sees either the old file or the new one.
  const int lock = TakeWritersLock(path);
  if (lock < 0) return false;
  bool ok = false;
  std::string text;
  const bool readOnly = access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0;
  if (readOnly) {
    // A settings file the user made read-only is left alone.
  } else if (const Settings read = ReadSettingsText(path, text); read != Settings::Unusable) {
    // A new file beside the old one, flushed, renamed over it, with the old file's mode and
    // owner; what killed writers left goes first (replace.h). A file that already says what
    // it is to say is left as it is: every conversion stores its path, nearly always the same.
    const std::string changed = change(text);
    if (read == Settings::Read && changed == text) {
      RemoveAbandonedReplacements(path);
      ok = true;
    } else {
      ok = ReplaceFileWith(path, changed, 0666);
    }
  }
  close(lock);  // releases the lock
  return ok;
}

}  // namespace

BOOL RemoveProfileKeys(LPCSTR section, const std::vector<std::string>& keys, LPCSTR file) {
  if (!section || !file || !*file) return FALSE;
  return ChangeProfile(file, true,
                       [&](std::string text) {
                         for (const std::string& key : keys) text = WithoutIniKey(text, section, key);
                         if (IniKeyNames(text, section).empty()) text = WithoutIniSection(text, section);
                         return text;
                       })
             ? TRUE
             : FALSE;
}

ProfileLock::ProfileLock(LPCSTR file, const char* name) {
  const std::string path = ThroughLinks(ProfilePath(file));
  if (!HasDirectory(file)) MakeWindowsDirectory(FolderOf(path));
  ProcessLock result;
  fd_ = TakeProcessLock(FolderOf(path) + "/" + name, result);
  heldElsewhere_ = result == ProcessLock::HeldElsewhere;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace win16

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section || !file || !*file) return FALSE;
  const bool removing = !key || !value;
  if (!removing && !win16::CanStoreIniValue(section, key, value)) return FALSE;
  return win16::ChangeProfile(file, removing,
                              [&](const std::string& text) {
                                return !key     ? win16::WithoutIniSection(text, section)
                                       : !value ? win16::WithoutIniKey(text, section, key)
                                                : win16::WithIniValue(text, section, key, value);
                              })
             ? TRUE
             : FALSE;
}
