// A program's resources, as plain constant tables: what a resource script would hold.
//
// Each program defines `ProgramResources`; the layer finds menus, accelerators, dialogs,
// strings, icons and cursors in it by name (compared without regard to letter case) or by
// number, as LoadMenu, DialogBox and the others ask for them.
#pragma once

#include <span>

#include "platform/user/windows.h"

namespace win16 {

// A resource's name: a text, or a number (MAKEINTRESOURCE).
struct ResourceName {
  const char* text = nullptr;
  WORD number = 0;
};

struct MenuItemResource {
  const char* text;
  WORD command;
};
struct MenuPopupResource {
  const char* text;
  std::span<const MenuItemResource> items;
};
struct MenuResource {
  ResourceName name;
  std::span<const MenuPopupResource> popups;
};

struct AcceleratorEntry {
  BYTE flags;  // FVIRTKEY, with FSHIFT, FCONTROL, FALT
  WORD key;
  WORD command;
};
struct AcceleratorResource {
  ResourceName name;
  std::span<const AcceleratorEntry> entries;
};

// A control of a dialog template, in dialog units: a quarter of the font's average
// character width across, an eighth of its height down.
struct DialogItemResource {
  int id;
  const char* className;  // "BUTTON", "EDIT", "STATIC"
  const char* text;       // for an icon static, the icon's name
  DWORD style;
  int x, y, cx, cy;
};
struct DialogResource {
  ResourceName name;
  DWORD style;
  int x, y, cx, cy;
  const char* caption;
  const char* fontFace;
  int fontPoints;
  std::span<const DialogItemResource> items;
};

struct StringResource {
  UINT id;
  const char* text;
};

struct IconResource {
  ResourceName name;
  const char* const* xpm;  // 32 by 32
};

struct CursorResource {
  ResourceName name;
  const char* const* xpm;  // 32 by 32; '.' black, '#' white, ' ' transparent, 'x' inverting
  int hotX, hotY;
};

struct ResourceTable {
  std::span<const MenuResource> menus;
  std::span<const AcceleratorResource> accelerators;
  std::span<const DialogResource> dialogs;
  std::span<const StringResource> strings;
  std::span<const IconResource> icons;
  std::span<const CursorResource> cursors;
};

// Whether `name` (a text or MAKEINTRESOURCE) names the resource.
bool NameMatches(const ResourceName& resource, LPCSTR name);

// The running program's resources: the program entry (or a test) names them at start.
void UseProgramResources(const ResourceTable* resources);
const ResourceTable& Resources();

}  // namespace win16

// Defined by each program, among its resources.
extern const win16::ResourceTable ProgramResources;
