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
#include "platform/kernel/replace.h"

namespace win16::menu {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value == '/' ? value : "";
}

bool MakeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    struct stat st;
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Writes a file whole (replace.h): a new file renamed over the old.
bool WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
  return MakeFolders(folder) && ReplaceFileWith(folder + "/" + name, text, 0644);
}

std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string ApplicationsFolder() { return DataHome() + "/applications"; }
std::string DirectoriesFolder() { return DataHome() + "/desktop-directories"; }
std::string MergeFolder() { return ConfigHome() + "/menus/applications-merged"; }

std::string GroupId(const std::string& group) { return "pricemill-" + SafeName(group); }

// The item files of a group, as they are on disk.
std::vector<std::string> ItemFiles(const std::string& group) {
  std::vector<std::string> files;
  const std::string prefix = GroupId(group) + "-";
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

// The merge file: the group as a folder of the applications menu, with its items.
bool WriteMergeFile(const std::string& group) {
  std::string text =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" + Xml(group) + "</Name>\n"
      "    <Directory>" + GroupId(group) + ".directory</Directory>\n"
      "    <Include>\n";
  for (const std::string& file : ItemFiles(group)) text += "      <Filename>" + Xml(file) + "</Filename>\n";
  text += "    </Include>\n  </Menu>\n</Menu>\n";
  return WriteFile(MergeFolder(), GroupId(group) + ".menu", text);
}

bool IsProgram(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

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

std::string DataHome() {
  const std::string set = Variable("XDG_DATA_HOME");
  return set.empty() ? HomeDirectory() + "/.local/share" : set;
}

std::string ConfigHome() {
  const std::string set = Variable("XDG_CONFIG_HOME");
  return set.empty() ? HomeDirectory() + "/.config" : set;
}

std::string SafeName(const std::string& name) {
  std::string out;
  bool gap = false;
  for (char c : name) {
    const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      if (gap && !out.empty()) out += '-';
      out += lower;
      gap = false;
    } else {
      gap = true;
    }
  }
  return out.empty() ? "item" : out;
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
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

bool CreateGroup(const std::string& group) {
  for (const std::string& file : ItemFiles(group)) unlink((ApplicationsFolder() + "/" + file).c_str());
  const std::string directory = "[Desktop Entry]\nType=Directory\nName=" + EscapedValue(group) + "\nIcon=folder\n";
  const bool ok = WriteFile(DirectoriesFolder(), GroupId(group) + ".directory", directory) && WriteMergeFile(group);
  RefreshDesktopDatabase();
  return ok;
}

bool AddItem(const std::string& group, const std::string& item, const std::string& program,
             const std::vector<std::string>& arguments) {
  std::string exec;
  std::string icon;
  if (IsProgram(program)) {
    exec = ExecArgument(program);
    icon = "application-x-executable";
  } else {
    exec = std::string("xdg-open ").append(ExecArgument(program));
    icon = "text-x-generic";
  }
  for (const std::string& a : arguments) exec.append(" ").append(ExecArgument(a));
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + EscapedValue(item) +
                            "\nExec=" + EscapedValue(exec) + "\nIcon=" + icon + "\nTerminal=false\n";
  const std::string file = GroupId(group) + "-" + SafeName(item) + ".desktop";
  const bool ok = WriteFile(ApplicationsFolder(), file, entry) && WriteMergeFile(group);
  RefreshDesktopDatabase();
  return ok;
}

}  // namespace win16::menu
