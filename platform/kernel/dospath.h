// DOS paths on the host file system.
//
// The programs name files as DOS paths ("C:\WAOL\PRICES.TXT"). This service maps them onto
// the host: a drive letter stands for a root directory (C: is the user's home, Z: is /, and
// WIN16_DRIVE_<letter> sets any drive), a path without a drive is a host path, and "\" and "/"
// both separate. DOS names carry no letter case, so an existing name is found whatever its
// case (an exact match wins, and two names that differ only in case are refused rather than
// guessed between); a name that does not exist yet is created in lower case.
#pragma once

#include <string>
#include <string_view>

namespace win16 {

// What every buffer that holds a path or a command line has room for, its terminating NUL
// included: a path of the machine's (PATH_MAX) fits, and a longer one is refused as too
// long, never cut into the name of some other file.
inline constexpr size_t kPathCapacity = 1024;

// `path` made absolute, in DOS form, in the letter case written: a path with a drive letter
// as it is, a host path joined to the current folder (a relative one) and given under C:
// when it lies in the home directory, else under Z:. "." and ".." are taken out by the text
// alone, so that what is remembered names the same file from any folder.
std::string AbsoluteDosPath(std::string_view path);

enum class PathLookup {
  Found,      // every component exists; `host` names it in its real case
  Missing,    // some component does not exist; `host` ends in the missing part, lower case
  Ambiguous,  // a component matches two or more names that differ only in case
  NoDrive,    // the drive letter has no root (not C: or Z:, and no WIN16_DRIVE_ variable)
};

// Maps `dosPath` to a host path. On Found and Missing, `host` is the path to open or to
// create; on the other results it is empty. A ".." never climbs above a drive's root.
PathLookup ResolveDosPath(std::string_view dosPath, std::string& host);

// Why a lookup leads to no file, as a phrase: "no such file", "two names there differ only
// in letter case; give the exact name", "no such drive"; empty for Found.
const char* PathLookupFailure(PathLookup found);

// The user's home directory: $HOME when it is absolute, else the password database's.
std::string HomeDirectory();

// The user's folders by the XDG rules: the variable's value when it is absolute (a relative
// one is no setting), else the usual folder in the home directory. Configuration:
// XDG_CONFIG_HOME or ~/.config; data: XDG_DATA_HOME or ~/.local/share; cache:
// XDG_CACHE_HOME or ~/.cache. The folders need not exist.
std::string UserConfigFolder();
std::string UserDataFolder();
std::string UserCacheFolder();

// The configuration folder the rules give when XDG_CONFIG_HOME is not set: ~/.config.
std::string DefaultConfigFolder();

// The root directory of drive `letter` (either case), or an empty text when it has none.
std::string DriveRoot(char letter);

// `folder` (a DOS path) joined with `name` by one backslash, also when the folder is a
// drive root that already ends in one ("c:\" and "prcmil.exe" give "c:\prcmil.exe").
std::string JoinDosPath(std::string_view folder, std::string_view name);

// The folder of a host path: what precedes its last "/" ("." for none, "/" for the root).
std::string FolderOf(const std::string& path);

// The DOS form of an absolute host path: under C: when it lies inside the home directory,
// else under Z:. Separators become backslashes; letter case is kept.
std::string HostToDosPath(std::string_view hostPath);

}  // namespace win16
