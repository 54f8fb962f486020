// Menus and accelerators: LoadMenu and its handles, the menu bar as the driver shows it,
// and TranslateAccelerator.
#include <algorithm>

#include "platform/user/internal.h"

namespace win16 {
namespace {

// Handle tables: index + 1 is the handle; entries are never reused.
std::vector<const MenuResource*> menus;
// Runs parallel to menus: LoadMenu grows both together and neither shrinks, so handle 3 finds its
// checks at index 2. Growing one without the other would give a menu another's checks.
std::vector<std::vector<WORD>> checkedItems;  // by menu, the commands checked
std::vector<const AcceleratorResource*> accelerators;

// Null becomes index 0 and is refused before the subtraction. A destroyed menu's slot holds
// nullptr, so its old handle comes back as nullptr too.
template <class T>
const T* Lookup(const std::vector<const T*>& table, const void* handle) {
  const std::uintptr_t index = std::uintptr_t(handle);
  return index >= 1 && index <= table.size() ? table[index - 1] : nullptr;
}

// A menu item's text with the platform's "\t" kept for the driver, which right-aligns it.
driver::MenuEntry Entry(const char* text, int command) {
  driver::MenuEntry entry;
  entry.text = text;
  entry.command = command;
  return entry;
}

}  // namespace

std::vector<driver::MenuEntry> MenuEntries(HMENU menu) {
  std::vector<driver::MenuEntry> entries;
  const MenuResource* m = Lookup(menus, menu);
  if (!m) return entries;
  for (const MenuPopupResource& popup : m->popups) {
    // The popup's own title carries command 0; the commands belong to the items beneath it.
    driver::MenuEntry p = Entry(popup.text, 0);
    for (const MenuItemResource& item : popup.items) {
      p.items.push_back(Entry(item.text, item.command));
      const std::vector<WORD>& checked = checkedItems[std::uintptr_t(menu) - 1];
      p.items.back().checked = std::find(checked.begin(), checked.end(), item.command) != checked.end();
    }
    entries.push_back(std::move(p));
  }
  return entries;
}

int MenuHeight() { return 20; }

}  // namespace win16

using namespace win16;

// Each call makes a new handle, even for a name loaded before, so two loads of one menu keep
// separate checks. The table holds the resource's address, not a copy, so the resource must
// outlive the handle.
HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  for (const MenuResource& m : Resources().menus) {
    if (NameMatches(m.name, name)) {
      menus.push_back(&m);
      checkedItems.emplace_back();
      return reinterpret_cast<HMENU>(std::uintptr_t(menus.size()));
    }
  }
  return nullptr;
}

BOOL DestroyMenu(HMENU menu) {
  const std::uintptr_t index = std::uintptr_t(menu);
  if (index < 1 || index > menus.size() || !menus[index - 1]) return FALSE;
  // The slot is emptied, not erased: erasing would shift the later entries and make their handles
  // name the wrong menus. A second call for the same handle finds nullptr and returns FALSE.
  menus[index - 1] = nullptr;
  return TRUE;
}

namespace {

// Whether `menu` has an item of command `id`.
bool HasItem(const MenuResource& menu, UINT id) {
  for (const MenuPopupResource& popup : menu.popups)
    for (const MenuItemResource& item : popup.items)
      if (item.command == id) return true;
  return false;
}

}  // namespace

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  const MenuResource* m = Lookup(menus, menu);
  // HasItem compares the whole id before the casts to WORD below, so 0x10005, where no item has
  // it, is refused and not taken for command 5.
  if (!m || (flags & MF_BYPOSITION) || !HasItem(*m, id)) return DWORD(-1);
  std::vector<WORD>& checked = checkedItems[std::uintptr_t(menu) - 1];
  const auto at = std::find(checked.begin(), checked.end(), WORD(id));
  const DWORD was = at != checked.end() ? MF_CHECKED : MF_UNCHECKED;
  // The two conditions exclude each other, so `at` is not used again once push_back may have
  // invalidated it. Testing `at` also keeps a command from being listed twice.
  if ((flags & MF_CHECKED) && at == checked.end()) checked.push_back(WORD(id));
  if (!(flags & MF_CHECKED) && at != checked.end()) checked.erase(at);
  // The frames that show the menu show the change.
  if (was != (flags & MF_CHECKED))
    for (Window* w : AllWindows())
      if (w->menu == menu && w->surface && !(w->style & WS_CHILD))
        driver::SetMenu(w->surface, MenuEntries(menu), w->frame.menu);
  // The state before this call, which was read before the list changed.
  return was;
}

// Reports the check state alone, and refuses the same arguments as CheckMenuItem.
UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  const MenuResource* m = Lookup(menus, menu);
  if (!m || (flags & MF_BYPOSITION) || !HasItem(*m, id)) return UINT(-1);
  const std::vector<WORD>& checked = checkedItems[std::uintptr_t(menu) - 1];
  return std::find(checked.begin(), checked.end(), WORD(id)) != checked.end() ? MF_CHECKED : MF_UNCHECKED;
}

HMENU GetMenu(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  for (const AcceleratorResource& a : Resources().accelerators) {
    if (NameMatches(a.name, name)) {
      accelerators.push_back(&a);
      return reinterpret_cast<HACCEL>(std::uintptr_t(accelerators.size()));
    }
  }
  return nullptr;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  const AcceleratorResource* a = Lookup(accelerators, table);
  if (!a || !msg || !IsWindow(hwnd)) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  // Alt must match both ways: an FALT entry ignores WM_KEYDOWN, and one without it ignores
  // WM_SYSKEYDOWN.
  const bool alt = msg->message == WM_SYSKEYDOWN;
  for (const AcceleratorEntry& e : a->entries) {
    if (!(e.flags & FVIRTKEY) || e.key != msg->wParam || bool(e.flags & FALT) != alt) continue;
    if (e.flags & (FSHIFT | FCONTROL)) continue;  // the layer reports no shift or control state
    // A matching key for a disabled window ends the search, and 0 leaves the message to the
    // caller.
    if (!IsWindowEnabled(hwnd)) return 0;
    // Sent, not posted, so the command has been handled by the time 1 is returned. The high word
    // of 1 tells it from a menu choice, whose lParam is 0.
    SendMessage(hwnd, WM_COMMAND, e.command, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}
