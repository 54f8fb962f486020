// The program's resources: menus, accelerators, strings, icons and cursors; the cursor on
// the screen and the mouse capture.
#include <cctype>
#include <cstring>

#include "platform/user/internal.h"

namespace win16 {
namespace {

// Handle tables: index + 1 is the handle; entries are never reused.
std::vector<const MenuResource*> menus;
std::vector<const AcceleratorResource*> accelerators;
std::vector<driver::Picture> pictures;  // icons and cursors alike
HCURSOR currentCursor = nullptr;
HWND captureWindow = nullptr;

// A handle is the entry's index plus one: handle 3 reads table[2], and the null handle, index 0,
// fails the range test. An entry may itself be null, as DestroyMenu leaves it, so callers test the
// result in either case.
template <class T>
const T* Lookup(const std::vector<const T*>& table, const void* handle) {
  const std::uintptr_t index = std::uintptr_t(handle);
  return index >= 1 && index <= table.size() ? table[index - 1] : nullptr;
}

// Each call appends, so loading one icon twice gives two handles, and the table only grows.
template <class Handle>
Handle AddPicture(const driver::Picture& picture) {
  pictures.push_back(picture);
  return reinterpret_cast<Handle>(std::uintptr_t(pictures.size()));
}

// The pointer goes into the vector's own storage, which the next AddPicture may move; callers copy
// the picture out at once and don't keep the pointer.
const driver::Picture* PictureOf(const void* handle) {
  const std::uintptr_t index = std::uintptr_t(handle);
  return index >= 1 && index <= pictures.size() ? &pictures[index - 1] : nullptr;
}

// A menu item's text with the platform's "\t" kept for the driver, which right-aligns it.
driver::MenuEntry Entry(const char* text, int command) {
  driver::MenuEntry entry;
  entry.text = text;
  entry.command = command;
  return entry;
}

}  // namespace

namespace {
const ResourceTable* programResources = nullptr;
}

// Only the pointer is kept, so the table must outlive its use here; loaded menu and accelerator
// handles also point into it.
void UseProgramResources(const ResourceTable* resources) { programResources = resources; }

// Before a table is named the empty one stands in, so the loops over it run zero times and each
// load simply fails to find its name.
const ResourceTable& Resources() {
  static const ResourceTable none{};
  return programResources ? *programResources : none;
}

bool NameMatches(const ResourceName& resource, LPCSTR name) {
  if (!name) return false;
  // A number matches only a resource that has no text, and a text never matches a numbered one.
  if (IS_INTRESOURCE(name)) return !resource.text && resource.number == WORD(std::uintptr_t(name));
  if (!resource.text) return false;
  const size_t n = std::strlen(name);
  if (n != std::strlen(resource.text)) return false;
  // The lengths are equal by now, so i stays inside both strings. The casts matter because toupper
  // is undefined for a negative char.
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(resource.text[i])))
      return false;
  return true;
}

std::vector<driver::MenuEntry> MenuEntries(HMENU menu) {
  std::vector<driver::MenuEntry> entries;
  const MenuResource* m = Lookup(menus, menu);
  if (!m) return entries;
  for (const MenuPopupResource& popup : m->popups) {
    driver::MenuEntry p = Entry(popup.text, 0);
    for (const MenuItemResource& item : popup.items) p.items.push_back(Entry(item.text, item.command));
    entries.push_back(std::move(p));
  }
  return entries;
}

int MenuHeight() { return 20; }

driver::Picture IconPicture(HICON icon) {
  const driver::Picture* p = PictureOf(icon);
  return p ? *p : driver::Picture{};
}

// A null or unknown handle gives the stock picture 32512, so SetCursor(nullptr) still hands the
// driver a cursor.
driver::Picture CursorPicture(HCURSOR cursor) {
  const driver::Picture* p = PictureOf(cursor);
  return p ? *p : driver::Picture{nullptr, 32512, 0, 0};
}

HICON FindProgramIcon(const std::string& name) {
  if (name == "#exclamation") return LoadIcon(nullptr, IDI_EXCLAMATION);  // the message boxes'
  // The 1 is no real instance: LoadIcon only tests it for null, and any other value sends it to
  // the program's own icons.
  return LoadIcon(reinterpret_cast<HINSTANCE>(1), name.c_str());
}

std::string FaceFor(const std::string& name) {
  // The programs' fonts, as the driver pins them (see the driver's substitutions).
  if (name.empty()) return "System";
  return name;
}

driver::FontMetrics SystemFontMetrics() {
  if (HaveDisplay() && driver::Start(DisplayPlatform())) return driver::MeasureFont("System", 10);
  return {16, 13, 3, 8, 16, 0};
}

}  // namespace win16

using namespace win16;

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  for (const MenuResource& m : Resources().menus) {
    if (NameMatches(m.name, name)) {
      menus.push_back(&m);
      return reinterpret_cast<HMENU>(std::uintptr_t(menus.size()));
    }
  }
  return nullptr;
}

BOOL DestroyMenu(HMENU menu) {
  const std::uintptr_t index = std::uintptr_t(menu);
  if (index < 1 || index > menus.size() || !menus[index - 1]) return FALSE;
  // The slot is emptied, not erased, so later handles keep their meaning: with three menus loaded,
  // destroying 2 leaves 3 at index 2, and the next load returns 4. A second destroy of 2 returns
  // FALSE.
  menus[index - 1] = nullptr;
  return TRUE;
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

// Returns 1 only once the command has been sent and handled, which tells the message loop not to
// dispatch the key as well.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  const AcceleratorResource* a = Lookup(accelerators, table);
  if (!a || !msg || !IsWindow(hwnd)) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  const bool alt = msg->message == WM_SYSKEYDOWN;
  for (const AcceleratorEntry& e : a->entries) {
    // Alt must agree both ways: an FALT entry needs WM_SYSKEYDOWN, and one without it needs
    // WM_KEYDOWN.
    if (!(e.flags & FVIRTKEY) || e.key != msg->wParam || bool(e.flags & FALT) != alt) continue;
    if (e.flags & (FSHIFT | FCONTROL)) continue;  // the layer reports no shift or control state
    // A disabled window gets no command, and the key is left to the caller as if nothing had
    // matched.
    if (!IsWindowEnabled(hwnd)) return 0;
    // The 1 in the high word marks the command as coming from an accelerator, where a menu gives
    // 0.
    SendMessage(hwnd, WM_COMMAND, e.command, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  for (const StringResource& s : Resources().strings) {
    if (s.id != id) continue;
    // One byte is held back for the terminator: "Windows" into a buffer of 5 copies "Wind" and
    // returns 4.
    const size_t n = std::min(std::strlen(s.text), size_t(size - 1));
    std::memcpy(buffer, s.text, n);
    buffer[n] = '\0';
    return int(n);
  }
  buffer[0] = '\0';
  return 0;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance) {  // the stock icons
    // A text name becomes 0, which the range test below refuses, as it does a null name.
    const WORD id = IS_INTRESOURCE(name) ? WORD(std::uintptr_t(name)) : 0;
    if (id < 32512 || id > 32516) return nullptr;
    return AddPicture<HICON>({nullptr, id, 0, 0});
  }
  for (const IconResource& icon : Resources().icons)
    if (NameMatches(icon.name, name)) return AddPicture<HICON>({icon.xpm, 0, 0, 0});
  return nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!instance) {
    const WORD id = IS_INTRESOURCE(name) ? WORD(std::uintptr_t(name)) : 0;
    if (id != 32512 && id != 32514) return nullptr;
    return AddPicture<HCURSOR>({nullptr, id, 0, 0});
  }
  for (const CursorResource& c : Resources().cursors)
    if (NameMatches(c.name, name)) return AddPicture<HCURSOR>({c.xpm, 0, c.hotX, c.hotY});
  return nullptr;
}

// The handle is recorded even when the driver has not started, so the previous one returned is
// right either way.
HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = currentCursor;
  if (cursor == previous) return previous;
  currentCursor = cursor;
  if (driver::Started()) driver::SetCursorPicture(CursorPicture(cursor));
  return previous;
}

HWND SetCapture(HWND hwnd) {
  const HWND previous = captureWindow;
  Window* w = WindowFromHandle(hwnd);
  if (!w) return previous;
  captureWindow = hwnd;
  // The grab is made on the top-level window's surface, also when a child takes the capture.
  if (Window* top = WindowFromHandle(TopLevelOf(hwnd)); top && top->surface) driver::GrabMouse(top->surface, true);
  return previous;
}

void ReleaseCapture() {
  // The surface is found through captureWindow, so this must come before the handle is cleared.
  if (Window* top = WindowFromHandle(TopLevelOf(captureWindow)); top && top->surface)
    driver::GrabMouse(top->surface, false);
  captureWindow = nullptr;
}

// The stored handle may outlast its window, so it is looked up again at each call.
HWND GetCapture() { return WindowFromHandle(captureWindow) ? captureWindow : nullptr; }
