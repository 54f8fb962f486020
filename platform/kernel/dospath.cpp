// DOS paths on the host file system: drive roots, separators and letter case.
#include "platform/kernel/dospath.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/kernel/text.h"

namespace win16 {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Joins a directory and a name without doubling the separator after "/".
std::string Join(const std::string& dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir);
  if (!dir.empty() && dir.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

enum class Match { Exact, Folded, None, Ambiguous };

// Finds `name` in directory `dir` ("" is the working directory): the name itself when it
// exists, else the one entry that equals it but for letter case.
Match FindEntry(const std::string& dir, std::string_view name, std::string& found) {
  struct stat st;
  if (lstat(Join(dir, name).c_str(), &st) == 0) {
    found = name;
    return Match::Exact;
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return Match::None;
  int matches = 0;
  while (const dirent* e = readdir(d)) {
    if (EqualsIgnoringAsciiCase(e->d_name, name)) {
      if (++matches == 1) found = e->d_name;
    }
  }
  closedir(d);
  if (matches > 1) return Match::Ambiguous;
  return matches == 1 ? Match::Folded : Match::None;
}

}  // namespace

std::string HomeDirectory() {
  // Only an absolute HOME: a relative one would make every path written for the desktop
  // (a menu entry's program) depend on the folder it is read from.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

namespace {

std::string XdgFolder(const char* variable, const std::string& otherwise) {
  if (const char* set = std::getenv(variable); set && *set == '/') return set;
  return otherwise;
}

}  // namespace

std::string DefaultConfigFolder() { return HomeDirectory() + "/.config"; }
std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", DefaultConfigFolder()); }
std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", HomeDirectory() + "/.local/share"); }
std::string UserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", HomeDirectory() + "/.cache"); }

std::string DriveRoot(char letter) {
  const char drive = AsciiUpper(letter);
  if (drive < 'A' || drive > 'Z') return {};
  std::string variable = "WIN16_DRIVE_";
  variable.push_back(drive);
  if (const char* root = std::getenv(variable.c_str()); root && *root) return root;
  if (drive == 'C') return HomeDirectory();
  if (drive == 'Z') return "/";
  return {};
}

const char* PathLookupFailure(PathLookup found) {
  switch (found) {
    case PathLookup::Missing:
      return "no such file";
    case PathLookup::Ambiguous:
      return "two names there differ only in letter case; give the exact name";
    case PathLookup::NoDrive:
      return "no such drive";
    case PathLookup::Found:
      break;
  }
  return "";
}

PathLookup ResolveDosPath(std::string_view dosPath, std::string& host) {
  host.clear();
  std::string base;  // the directory the components are found in
  bool onDrive = false;
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':') {
    base = DriveRoot(rest[0]);
    if (base.empty()) return PathLookup::NoDrive;
    onDrive = true;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    base = "/";
  }

  // Split into components; "." is dropped and ".." taken back at once, but never above a
  // drive's root (a host path keeps a leading ".." it cannot take back).
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (onDrive || base == "/") continue;
    }
    parts.push_back(part);
  }

  std::string path = base;
  PathLookup result = PathLookup::Found;
  for (std::string_view part : parts) {
    std::string name;
    if (result == PathLookup::Found && part != "..") {
      switch (FindEntry(path, part, name)) {
        case Match::Exact:
        case Match::Folded:
          break;
        case Match::Ambiguous:
          return PathLookup::Ambiguous;
        case Match::None:
          result = PathLookup::Missing;
          name = AsciiLowered(part);
          break;
      }
    } else {
      name = part == ".." ? std::string(part) : AsciiLowered(part);
    }
    path = Join(path, name);
  }
  if (path.empty()) path.push_back('.');  // the working directory itself
  host = std::move(path);
  return result;
}

std::string JoinDosPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path.append(name);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string HostToDosPath(std::string_view hostPath) {
  std::string absolute(hostPath);
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) absolute = Join(cwd, hostPath);
  }
  std::string home = DriveRoot('C');
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  std::string dos;
  std::string_view tail = absolute;
  if (home != "/" && tail.substr(0, home.size()) == home &&
      (tail.size() == home.size() || tail[home.size()] == '/')) {
    dos = "C:";
    tail.remove_prefix(home.size());
  } else {
    dos = "Z:";
  }
  if (tail.empty()) tail = "/";
  for (char c : tail) dos += (c == '/') ? '\\' : c;
  return dos;
}

std::string AbsoluteDosPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return std::string(path);
  std::string absolute;
  if (path.empty() || !IsSeparator(path[0])) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) absolute = cwd;
  }
  // The components, with "." dropped and ".." taking back the one before it (not above /).
  std::vector<std::string_view> parts;
  const std::string joined = absolute + "/" + std::string(path);
  std::string_view rest = joined;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string host;
  for (const std::string_view part : parts) host.append("/").append(part);
  return HostToDosPath(host.empty() ? "/" : host);
}

}  // namespace win16
