// The display driver: the one place where the layer meets Qt.
//
// The layer keeps every rule of the platform (windows, queues, focus, the dialog manager,
// device contexts); the driver only shows what the layer decides, draws into backing
// images, measures text and reports input. Its surfaces are named by small integers, and
// no Qt type appears here. Qt starts on the first call that needs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::driver {

struct Rect {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A surface is a top-level frame (with its menu bar and its client area) or a control in a
// frame's client area. `owner` is the layer's handle of the window it shows, which every
// event reports back.
enum class SurfaceKind { Frame, Static, Edit, Button, Icon };

struct Picture {  // an icon or a cursor picture: XPM rows, or a stock one
  const char* const* xpm = nullptr;
  int stock = 0;  // 32512 arrow/application, 32514 wait, 32515 exclamation
  int hotX = 0, hotY = 0;
};

struct MenuEntry {
  std::string text;      // "&File"; a '\t' puts what follows at the right edge
  int command = 0;       // 0 for a popup
  bool checked = false;  // an item shown with its check mark
  std::vector<MenuEntry> items;
};

struct SurfaceSpec {
  SurfaceKind kind = SurfaceKind::Frame;
  std::uintptr_t owner = 0;
  int parent = 0;        // the frame whose client area holds a control
  Rect rect{};           // a frame: its client area on the screen; a control: in the client area
  std::string text;      // title, label, button text
  std::string fontFace;  // controls and dialogs; empty for the system font
  int fontPoints = 0;
  // A frame: what the window manager is to offer, as the window's styles say.
  bool dialog = false;  // a dialog's frame (the window manager's dialog type)
  int ownerFrame = 0;   // the frame it belongs to, which it stays in front of; 0 for none
  bool modal = false;   // blocks its owner while it is shown
  bool caption = true, closeBox = true, minimizeBox = false, maximizeBox = false;
  bool sizable = false;    // the user may resize it
  bool maximized = false;  // shown maximised, filling the work area
  bool defaultButton = false;
  bool leftAligned = true;
  bool noPrefix = false;  // a static that shows "&" as it is
  Picture icon;           // a frame's icon, or an icon control's picture
  // A frame that is a message box: a screen reader's alert, with its text.
  bool alert = false;
  std::string description;
};

struct FontMetrics {
  int height, ascent, descent, averageWidth, maxWidth, externalLeading;
};

// The Open dialog: Qt's own file dialog (never the desktop's), shown modeless; the layer
// waits for it in its loop. Filters are "description (pattern)" texts.
struct FileDialogSpec {
  std::string title;
  std::string directory;  // a host folder
  std::vector<std::string> filters;
  int filterIndex = 0;  // from 0
  bool mustExist = true;
};

// What the driver reports, as calls into the layer. Each is made on the GUI thread from
// inside WaitForEvents or ProcessEvents.
struct EventSink {
  // A key, with the character it types (Ctrl with a letter types the control character,
  // as on the platform: Ctrl+V is 22).
  void (*key)(std::uintptr_t owner, bool down, int virtualKey, int character, bool alt, bool shift);
  void (*mouse)(std::uintptr_t owner, unsigned message, int x, int y);
  void (*close)(std::uintptr_t owner);
  void (*menuCommand)(std::uintptr_t owner, int command);
  void (*buttonClicked)(std::uintptr_t owner);
  void (*exposed)(std::uintptr_t owner);
  // A frame moved, was resized, or was minimised, maximised or restored: its client area on
  // the screen, and its state (0 restored, 1 minimised, 2 maximised).
  void (*frameMoved)(std::uintptr_t owner, const Rect& client, int state);
  // The window manager made a frame the active window.
  void (*activated)(std::uintptr_t owner);
  // An edit's text or selection was changed on the screen, not by the layer: by a screen
  // reader through the accessibility interface, or an input method. Its text, and its
  // selection in bytes of the UTF-8 text.
  void (*editChanged)(std::uintptr_t owner, const std::string& text, int selectionStart, int selectionEnd);
};

// Whether Qt has started; it answers without loading the driver, and so stands apart from
// the calls below.
bool Started();

// The driver's calls, declared from their one list, which also makes the driver module's
// table and the layer's forwarding through it (loader.cpp). Each is described there.
#define WIN16_DRIVER_CALL(Result, Name, Parameters, Arguments) Result Name Parameters;
#include "platform/qt/driver_calls.def"
#undef WIN16_DRIVER_CALL

}  // namespace win16::driver
