// The desktop's menu as Program Manager's groups and items (freedesktop.org Desktop Entry
// and Desktop Menu specifications).
//
// A group "G" becomes a menu folder: $XDG_DATA_HOME/desktop-directories/pricemill-g.directory
// (its name) and $XDG_CONFIG_HOME/menus/applications-merged/pricemill-g.menu (the folder in
// the applications menu, listing its items). An item "I" of it becomes
// $XDG_DATA_HOME/applications/pricemill-g-i.desktop. File names are made of safe forms of
// the names (SafeName below), so no name reaches outside those folders and two names never
// share a file. Every file carries the group's name under X-Pricemill-Group, its mark (the
// merge file in a comment), by which DeleteGroup knows the files that Program Manager wrote.
// The folder shows in the menu only once the group has an item.
#pragma once

#include <string>
#include <vector>

namespace win16::menu {

// Makes the group's folder afresh: an existing group of that name loses its items (only the
// files that carry its mark: a file of the user's of one of its names stays, and an item
// whose name is such a file is refused). What it makes for the desktop (the menu folders,
// the desktop's cache of entries) is recorded in the group's folder file, for DeleteGroup.
bool CreateGroup(const std::string& group);

// Whether any file of the group, carrying its mark, is there.
bool HasGroup(const std::string& group);

// Adds (or replaces) an item of the group. `program` is the absolute host path of what the
// item opens and `arguments` what follows it; a program that can be run is started itself
// (through the shell where its path holds "%" or "=", which launchers refuse in a program's
// name), anything else (a document) is opened with xdg-open. A group left without items
// after a failure is removed from the menu.
bool AddItem(const std::string& group, const std::string& item, const std::string& program,
             const std::vector<std::string>& arguments);

// Removes the group from the menu: its folder's looks, its merge file and its items' files,
// each only where it is a plain file (no link) that carries the group's mark, so that a file
// of that name the user made stays; then what CreateGroup made for it, where nothing else
// needs it (the desktop's cache with no other entry, the folders once empty). False when a
// file of the group could not be removed; a group that is not there is removed already.
bool DeleteGroup(const std::string& group);

// What CreateGroup made, as its folder file records it.
struct MadeByGroup {
  std::vector<std::string> folders;  // host paths
  bool cache = false;                // the desktop's cache of entries
};
MadeByGroup ReadMadeByGroup(const std::string& directoryText);

// The safe form of a name in file names: letters in lower case, digits and "." as they are,
// a blank between two of those as "-", every other byte as "_" and two hex digits ("Read
// Me" gives "read-me", "a'b" gives "a_27b"). Names that differ other than in letter case
// (which Program Manager's names ignore) give different forms, and no form holds "--".
std::string SafeName(const std::string& name);

// Whether a name can go into the menu's files: UTF-8 (the desktop loads nothing else) with
// no control character (a line break would end an entry; XML holds none of them). Groups
// and items named otherwise are refused.
bool IsMenuText(const std::string& text);

// The file name of an item, and the texts of the files, as they are written. `runnable`:
// the program is one that can be run, not a document.
std::string ItemFileName(const std::string& group, const std::string& item);
std::string DirectoryText(const std::string& group, const MadeByGroup& made = {});
std::string MergeText(const std::string& group, const std::vector<std::string>& itemFiles);
std::string ItemText(const std::string& group, const std::string& item, const std::string& program,
                     const std::vector<std::string>& arguments, bool runnable);

// An argument of an Exec line, quoted and escaped as the Desktop Entry rules ask, before
// the string escapes.
std::string ExecArgument(const std::string& argument);

// A value with the Desktop Entry string escapes (\\, \n, \t, \r).
std::string EscapedValue(const std::string& value);

// Where the files go: $XDG_DATA_HOME (or ~/.local/share) and $XDG_CONFIG_HOME (or ~/.config).
std::string DataHome();
std::string ConfigHome();

}  // namespace win16::menu
