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
  int stock = 0;    // 32512 arrow/application, 32514 wait, 32515 exclamation
  int hotX = 0, hotY = 0;
};

struct MenuEntry {
  std::string text;  // "&File"; a '\t' puts what follows at the right edge
  int command = 0;   // 0 for a popup
  std::vector<MenuEntry> items;
};

struct SurfaceSpec {
  SurfaceKind kind = SurfaceKind::Frame;
  std::uintptr_t owner = 0;
  int parent = 0;           // the frame whose client area holds a control
  Rect rect{};              // a frame: its client area on the screen; a control: in the client area
  std::string text;         // title, label, button text
  std::string fontFace;     // controls and dialogs; empty for the system font
  int fontPoints = 0;
  // A frame: what the window manager is to offer, as the window's styles say.
  bool dialog = false;      // a dialog's frame (the window manager's dialog type)
  int ownerFrame = 0;       // the frame it belongs to, which it stays in front of; 0 for none
  bool modal = false;       // blocks its owner while it is shown
  bool caption = true, closeBox = true, minimizeBox = false, maximizeBox = false;
  bool sizable = false;     // the user may resize it
  bool maximized = false;   // shown maximised, filling the work area
  bool defaultButton = false;
  bool leftAligned = true;
  bool noPrefix = false;    // a static that shows "&" as it is
  Picture icon;             // a frame's icon, or an icon control's picture
};

// Starts Qt when it has not started, on the toolkit's platform `platform` ("xcb",
// "wayland", "offscreen"...; null for the offscreen one, where the layer chose none), for
// the program `programName` ("prcmil": its windows' class hint, and the name its messages
// go under; null for a default); false when windows cannot be shown at all.
bool Start(const char* platform, const char* programName);
bool Started();

int CreateSurface(const SurfaceSpec& spec);
void DestroySurface(int surface);
void ShowSurface(int surface, bool visible);
void SetSurfaceRect(int surface, const Rect& rect);
// Where a frame stands on the screen, the window manager's decoration included.
Rect FrameOnScreen(int frame);
void SetSurfaceText(int surface, const std::string& text);
void SetMenu(int frame, const std::vector<MenuEntry>& menu, int height);
void SetEditState(int surface, const std::string& text, int selectionStart, int selectionEnd);
int EditPositionAt(int surface, int x);  // the caret position nearest to x in an edit
void SetButtonDefault(int surface, bool drawnAsDefault);  // a push button's default look
bool ButtonIsDefault(int surface);
int OpenMenu(int frame);  // the index of the frame's menu that is selected, or -1

// What a user and the window manager do on the screen: resize a frame (as its sizing border
// does) and press a key where the window system sends it (the focused widget, or an open
// menu), for the tests; minimise, maximise or restore a frame (state 1, 2, 0), also for
// ShowWindow.
void ResizeFrame(int frame, int width, int height);
void SetFrameState(int frame, int state);
void PressScreenKey(int virtualKey, bool alt);
void FocusSurface(int surface);
void ActivateFrame(int frame);
void BlockInput(int frame, bool blocked);  // a frame under a modal window takes no input
// The cursor over a surface's client area (a frame) or over a control; the mouse's own
// cursor shows everywhere else.
void SetCursorPicture(int surface, const Picture& picture);
void GrabMouse(int surface, bool grab);

// Drawing into a frame's client area, which is kept in a backing image; Present puts what
// was drawn on the screen at once.
void FillRect(int frame, const Rect& rect, std::uint32_t rgb);
void DrawText(int frame, int x, int y, const std::string& text, const std::string& fontFace,
              int fontPoints, std::uint32_t textRgb, bool opaque, std::uint32_t backRgb);
// An arc or a pie of the ellipse in `bounds`, counter-clockwise from the radial through the
// start point to the radial through the end point (equal radials: the whole ellipse), with a
// solid pen `penWidth` wide; a pie is filled with `brushRgb`, an arc not at all.
void DrawArc(int frame, const Rect& bounds, int startX, int startY, int endX, int endY, std::uint32_t penRgb,
             int penWidth);
void DrawPie(int frame, const Rect& bounds, int startX, int startY, int endX, int endY, std::uint32_t penRgb,
             int penWidth, std::uint32_t brushRgb);
void Present(int frame);
// The same for a paint's drawing, which never goes to the screen on its own: with the next
// Present after the current display frame, or when the program waits.
void PresentLater(int frame);
std::uint32_t PixelAt(int frame, int x, int y);  // 0xRRGGBB of the backing image
int PaintCount(int frame);  // how often the backing image has been put on the screen
bool SaveScreenshot(int frame, const std::string& path);

struct FontMetrics {
  int height, ascent, descent, averageWidth, maxWidth, externalLeading;
};
FontMetrics MeasureFont(const std::string& face, int points);
int TextWidth(const std::string& face, int points, const std::string& text);
Rect ScreenRect();
Rect WorkArea();  // the part of the screen a maximised window may fill

// The Open dialog: Qt's own file dialog (never the desktop's), shown modeless; the layer
// waits for it in its loop. Filters are "description (pattern)" texts.
struct FileDialogSpec {
  std::string title;
  std::string directory;  // a host folder
  std::vector<std::string> filters;
  int filterIndex = 0;    // from 0
  bool mustExist = true;
};
int OpenFileDialog(const FileDialogSpec& spec);
// 0 while it is open, 1 when a file was chosen (its host path in `chosen`), -1 cancelled.
int FileDialogOutcome(int dialog, std::string& chosen);
void CloseFileDialog(int dialog);
// For the tests: types `hostPath` into the dialog's file-name field and accepts it, or
// cancels it when `hostPath` is empty.
void AnswerFileDialog(int dialog, const std::string& hostPath);

// The clipboard's text.
std::string ClipboardText();
void SetClipboardText(const std::string& text);

// The help viewer: an HTML file shown at an anchor ("" for its start).
bool ShowHelp(const std::string& hostPath, const std::string& anchor);
void CloseHelp();
bool HelpShown();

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
};
void SetEventSink(const EventSink& sink);

// Runs Qt's events: until at least one arrives or `timeoutMs` passes (-1: no limit), or
// only those already waiting.
void WaitForEvents(int timeoutMs);
void ProcessEvents();

}  // namespace win16::driver
