// The desktop's menu as Program Manager's groups and items (freedesktop.org Desktop Entry
// and Desktop Menu specifications).
//
// A group "G" becomes a menu folder: $XDG_DATA_HOME/desktop-directories/pricemill-g.directory
// (its name) and $XDG_CONFIG_HOME/menus/applications-merged/pricemill-g.menu (the folder in
// the applications menu, listing its items). An item "I" of it becomes
// $XDG_DATA_HOME/applications/pricemill-g-i.desktop. File names are made of safe forms of
// the names (letters and digits, the rest as "-"), so no name reaches outside those folders.
#pragma once

#include <string>
#include <vector>

namespace win16::menu {

// Makes the group's folder afresh: an existing group of that name loses its items.
bool CreateGroup(const std::string& group);

// Adds (or replaces) an item of the group. `program` is the host path of what the item
// opens and `arguments` what follows it; a program that can be run is started itself,
// anything else (a document) is opened with xdg-open.
bool AddItem(const std::string& group, const std::string& item, const std::string& program,
             const std::vector<std::string>& arguments);

// The safe form of a name in file names: lower-case letters and digits, every other run of
// characters one "-", none at either end ("Read Me" gives "read-me").
std::string SafeName(const std::string& name);

// An argument of an Exec line, quoted and escaped as the Desktop Entry rules ask, before
// the string escapes.
std::string ExecArgument(const std::string& argument);

// A value with the Desktop Entry string escapes (\\, \n, \t, \r).
std::string EscapedValue(const std::string& value);

// Where the files go: $XDG_DATA_HOME (or ~/.local/share) and $XDG_CONFIG_HOME (or ~/.config).
std::string DataHome();
std::string ConfigHome();

}  // namespace win16::menu
