// The desktop's menu files for Program Manager's groups; see menu_entries.h.
#include "platform/shell/menu_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/replace.h"
#include "platform/kernel/text.h"

namespace win16::menu {
namespace {

// Makes `path` and the folders above it that are missing; each one made is added to `made`.
bool MakeFolders(const std::string& path, std::vector<std::string>* made = nullptr) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    struct stat st;
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (mkdir(part.c_str(), 0755) == 0) {
      if (made) made->push_back(part);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return true;
}

// Whether `path` is a plain file (not a link) that holds `mark` as a line of its own.
bool CarriesMark(const std::string& path, const std::string& mark) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (64 << 10)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text(size_t(st.st_size), '\0');
  const ssize_t got = read(fd, text.data(), text.size());
  close(fd);
  if (got != st.st_size) return false;
  return ("\n" + text).find("\n" + mark) != std::string::npos;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Writes a file of the group whole (replace.h): a new file renamed over the old, where the
// old one carries `mark`; a file of that name that does not is the user's, and stays.
bool WriteFile(const std::string& folder, const std::string& name, const std::string& text,
               const std::string& mark) {
  const std::string path = folder + "/" + name;
  if (Exists(path) && !CarriesMark(path, mark)) return false;
  return MakeFolders(folder) && ReplaceFileWith(path, text, 0644);
}

std::string ApplicationsFolder() { return DataHome() + "/applications"; }
std::string DirectoriesFolder() { return DataHome() + "/desktop-directories"; }
std::string MergeFolder() { return ConfigHome() + "/menus/applications-merged"; }

std::string GroupId(const std::string& group) { return "pricemill-" + SafeName(group); }

// The line that marks a file as one of this group's, written into every file of it; in the
// merge file, an XML comment, which holds the group's safe name (no "--" can be in it).
std::string GroupMark(const std::string& group) { return "X-Pricemill-Group=" + EscapedValue(group) + "\n"; }
std::string MergeMark(const std::string& group) { return "X-Pricemill-Group: " + GroupId(group); }

// The item files of a group, as they are on disk.
std::vector<std::string> ItemFiles(const std::string& group) {
  std::vector<std::string> files;
  const std::string prefix = GroupId(group) + "--";
  if (DIR* d = opendir(ApplicationsFolder().c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind(prefix, 0) == 0 && name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
        files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::string MergeText(const std::string& group, const std::vector<std::string>& itemFiles) {
  std::string text =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<!-- " +
      MergeMark(group) +
      " -->\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" +
      win16::XmlEscaped(group) +
      "</Name>\n"
      "    <Directory>" +
      GroupId(group) +
      ".directory</Directory>\n"
      "    <Include>\n";
  for (const std::string& file : itemFiles)
    text += "      <Filename>" + win16::XmlEscaped(file) + "</Filename>\n";
  text += "    </Include>\n  </Menu>\n</Menu>\n";
  return text;
}

namespace {

// The mark of the merge file, an XML comment line of its own.
std::string MergedMark(const std::string& group) { return "<!-- " + MergeMark(group) + " -->\n"; }

// The merge file: the group as a folder of the applications menu, with its items.
bool WriteMergeFile(const std::string& group) {
  return WriteFile(MergeFolder(), GroupId(group) + ".menu", MergeText(group, ItemFiles(group)),
                   MergedMark(group));
}

bool IsProgram(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// The desktop's cache of the entries' file types, which its program writes.
std::string DesktopCache() { return ApplicationsFolder() + "/mimeinfo.cache"; }

// Refreshes the desktop's cache of entries, where the desktop has the program for it.
void RefreshDesktopDatabase() {
  const char* tool = "/usr/bin/update-desktop-database";
  if (access(tool, X_OK) != 0) return;
  const std::string folder = ApplicationsFolder();
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1), dup2(quiet, 2);
    execl(tool, tool, folder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace

std::string DataHome() { return UserDataFolder(); }
std::string ConfigHome() { return UserConfigFolder(); }

std::string SafeName(const std::string& name) {
  const auto kept = [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.'; };  // lower-cased
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = AsciiLower(name[i]);
    if (kept(c)) {
      out += c;
    } else if (c == ' ' && !out.empty() && kept(out.back()) && i + 1 < name.size() &&
               kept(AsciiLower(name[i + 1]))) {
      out += '-';
    } else {
      const unsigned char b = static_cast<unsigned char>(c);
      out += '_';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

std::string ExecArgument(const std::string& argument) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';  // a literal % is %%
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string EscapedValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

bool IsMenuText(const std::string& text) { return IsValidUtf8(text) && !HasControlCharacter(text); }

// An item's file: the group's id and the item's safe name, which "--" cannot be part of, so
// that no two pairs of names share a file.
std::string ItemFileName(const std::string& group, const std::string& item) {
  return GroupId(group) + "--" + SafeName(item) + ".desktop";
}

namespace {

// Removes the group's folder from the menu: the merge file and the folder's looks.
void RemoveGroupFolder(const std::string& group) {
  unlink((MergeFolder() + "/" + GroupId(group) + ".menu").c_str());
  unlink((DirectoriesFolder() + "/" + GroupId(group) + ".directory").c_str());
}

// The Exec line of an item. A program is started itself; where its path holds a "%" or a
// "=", which desktops' launchers refuse as a program's name (they look the name up before
// they undo "%%", and "=" is no part of a program's name by the rules), it is started by the
// shell, which takes the path as data, never as shell text. Anything else is opened with
// xdg-open.
std::string ExecLine(const std::string& program, const std::vector<std::string>& arguments, bool runnable) {
  std::string exec;
  if (!runnable)
    exec = "xdg-open " + ExecArgument(program);
  else if (program.find_first_of("%=") == std::string::npos)
    exec = ExecArgument(program);
  else
    exec = "sh -c " + ExecArgument("exec \"$0\" \"$@\"") + " " + ExecArgument(program);
  for (const std::string& a : arguments) exec.append(" ").append(ExecArgument(a));
  return exec;
}

}  // namespace

std::string DirectoryText(const std::string& group, const MadeByGroup& made) {
  std::string text = "[Desktop Entry]\nType=Directory\nName=" + EscapedValue(group) + "\nIcon=folder\n";
  // What the group made and takes away with it when it is deleted, once it is empty.
  std::string folders;
  for (const std::string& folder : made.folders)
    if (folder.find(';') == std::string::npos) folders += EscapedValue(folder) + ";";
  if (!folders.empty()) text += "X-Pricemill-Made-Folders=" + folders + "\n";
  if (made.cache) text += "X-Pricemill-Made-Cache=true\n";
  return text + GroupMark(group);
}

MadeByGroup ReadMadeByGroup(const std::string& directoryText) {
  MadeByGroup made;
  for (size_t at = 0; at < directoryText.size();) {
    const size_t end = std::min(directoryText.find('\n', at), directoryText.size());
    const std::string line = directoryText.substr(at, end - at);
    at = end + 1;
    if (line == "X-Pricemill-Made-Cache=true") made.cache = true;
    const std::string key = "X-Pricemill-Made-Folders=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value;  // undone as EscapedValue does it: only "\\" stands for a backslash here
    for (size_t i = key.size(); i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++i;
      value += line[i];
    }
    for (size_t from = 0; from < value.size();) {
      const size_t semicolon = std::min(value.find(';', from), value.size());
      if (semicolon > from && value[from] == '/')
        made.folders.push_back(value.substr(from, semicolon - from));
      from = semicolon + 1;
    }
  }
  return made;
}

// An item: its name, what it runs, and what a desktop needs to show it well: a comment, the
// categories of the applications menu (where the desktop shows no folders, the items are
// found there), and for a program the class hint its windows carry, by which docks and task
// bars tie them to the entry (the layer's programs name their windows after their file).
std::string ItemText(const std::string& group, const std::string& item, const std::string& program,
                     const std::vector<std::string>& arguments, bool runnable) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapedValue(item) +
                     "\nComment=" + EscapedValue(item + ", in the " + group + " group") +
                     "\nExec=" + EscapedValue(ExecLine(program, arguments, runnable)) +
                     "\nIcon=" + (runnable ? "application-x-executable" : "text-x-generic") +
                     "\nTerminal=false\nCategories=Office;Finance;\n";
  const std::string windowClass = ProgramNameOf(program);
  if (runnable && IsMenuText(windowClass) && !windowClass.empty())
    text += "StartupWMClass=" + EscapedValue(windowClass) + "\n";
  return text + GroupMark(group);
}

namespace {

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return text;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (64 << 10)) {
    text.resize(size_t(st.st_size));
    const ssize_t got = read(fd, text.data(), text.size());
    text.resize(got > 0 ? size_t(got) : 0);
  }
  close(fd);
  return text;
}

std::string DirectoryFile(const std::string& group) {
  return DirectoriesFolder() + "/" + GroupId(group) + ".directory";
}

}  // namespace

bool CreateGroup(const std::string& group) {
  if (group.empty() || !IsMenuText(group)) return false;
  // Only what carries the group's mark is the group's: a file of the user's of one of its
  // names stays.
  const std::string mark = GroupMark(group);
  for (const std::string& file : ItemFiles(group))
    if (CarriesMark(ApplicationsFolder() + "/" + file, mark))
      unlink((ApplicationsFolder() + "/" + file).c_str());
  // The folder shows in the menu only once it has an item: the merge file that shows it is
  // written after each item, so a group whose items never came leaves nothing in the menu.
  const std::string merge = MergeFolder() + "/" + GroupId(group) + ".menu";
  if (CarriesMark(merge, MergedMark(group))) unlink(merge.c_str());
  // What the group makes, added to what an earlier making of it made, for its deletion.
  MadeByGroup made;
  if (CarriesMark(DirectoryFile(group), mark)) made = ReadMadeByGroup(ReadSmallFile(DirectoryFile(group)));
  for (const std::string& folder : {ApplicationsFolder(), DirectoriesFolder(), MergeFolder()})
    if (!MakeFolders(folder, &made.folders)) return false;
  made.cache = made.cache || !Exists(DesktopCache());
  const bool ok =
      WriteFile(DirectoriesFolder(), GroupId(group) + ".directory", DirectoryText(group, made), mark);
  RefreshDesktopDatabase();
  return ok;
}

bool HasGroup(const std::string& group) {
  if (group.empty() || !IsMenuText(group)) return false;
  if (CarriesMark(DirectoryFile(group), GroupMark(group))) return true;
  if (CarriesMark(MergeFolder() + "/" + GroupId(group) + ".menu", MergedMark(group))) return true;
  for (const std::string& file : ItemFiles(group))
    if (CarriesMark(ApplicationsFolder() + "/" + file, GroupMark(group))) return true;
  return false;
}

bool AddItem(const std::string& group, const std::string& item, const std::string& program,
             const std::vector<std::string>& arguments) {
  bool ok =
      IsMenuText(group) && IsMenuText(item) && IsValidUtf8(program) && !program.empty() && program[0] == '/';
  for (const std::string& a : arguments) ok = ok && IsValidUtf8(a);
  if (ok) {
    const std::string entry = ItemText(group, item, program, arguments, IsProgram(program));
    ok = WriteFile(ApplicationsFolder(), ItemFileName(group, item), entry, GroupMark(group)) &&
         WriteMergeFile(group);
  }
  // A group left without any item is no folder of the menu.
  if (!ok && ItemFiles(group).empty()) RemoveGroupFolder(group);
  RefreshDesktopDatabase();
  return ok;
}

bool DeleteGroup(const std::string& group) {
  if (group.empty() || !IsMenuText(group)) return false;
  const std::string mark = GroupMark(group);
  const std::string merged = MergedMark(group);
  const MadeByGroup made = CarriesMark(DirectoryFile(group), mark)
                               ? ReadMadeByGroup(ReadSmallFile(DirectoryFile(group)))
                               : MadeByGroup{};
  std::vector<std::pair<std::string, std::string>> files;  // path, mark
  for (const std::string& file : ItemFiles(group))
    files.emplace_back(ApplicationsFolder() + "/" + file, mark);
  files.emplace_back(MergeFolder() + "/" + GroupId(group) + ".menu", merged);
  files.emplace_back(DirectoriesFolder() + "/" + GroupId(group) + ".directory", mark);
  bool ok = true;
  for (const auto& [path, fileMark] : files) {
    if (!CarriesMark(path, fileMark)) continue;
    ok = unlink(path.c_str()) == 0 && ok;
  }
  RefreshDesktopDatabase();
  // The desktop's cache, where the group made it and no other entry is left to need it; then
  // the folders it made, the deepest first, each where it is empty.
  if (made.cache) {
    bool otherEntries = false;
    if (DIR* d = opendir(ApplicationsFolder().c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        otherEntries = otherEntries || (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0);
      }
      closedir(d);
    }
    if (!otherEntries) unlink(DesktopCache().c_str());
  }
  std::vector<std::string> folders = made.folders;
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : folders) rmdir(folder.c_str());
  // A group that is not there is deleted already.
  return ok;
}

}  // namespace win16::menu
