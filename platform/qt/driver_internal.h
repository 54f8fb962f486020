// What the display driver's areas share: each surface's state and the tables that find it,
// Qt's application, the layer's event sink, and the helpers every area uses. Private to
// platform/qt; no other part of the layer includes it.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QRect>
#include <QString>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "platform/qt/driver.h"

namespace win16::driver {

inline EventSink sink{};                     // where input and window changes are reported
inline QApplication* application = nullptr;  // Qt, once started

struct Surface {
  SurfaceKind kind = SurfaceKind::Frame;
  std::uintptr_t owner = 0;
  QWidget* widget = nullptr;  // the frame itself, or the control
  QWidget* client = nullptr;  // a frame's client area, which shows the backing image
  QMenuBar* menuBar = nullptr;
  QImage backing;
  bool blocked = false;
  bool dialog = false, alert = false;  // a frame's kind, for the screen reader (accessibility.cpp)
  QString description;                 // an alert's text
  QPointer<QProgressBar> progress;     // SetSurfaceProgress's, for a screen reader; owned by the client
  bool maximized = false;              // a frame to show maximised
  bool fixWhenMaximized = false;       // a frame without a sizing border, to keep its maximised size
  int paints = 0;                      // times the backing image went to the screen
  QRect dirty;              // what was drawn into the backing image since it last went to the screen
  bool presentDue = false;  // drawing waits to go to the screen at the next frame
  std::chrono::steady_clock::time_point lastPresent{};
  QTimer* presentTimer = nullptr;  // owned by the client widget
};

inline std::map<int, Surface> surfaces;
inline int nextSurface = 1;
inline std::map<QWidget*, int> surfaceOfWidget;
inline QPointer<QTextBrowser> helpViewer;

// Marks a part of the backing image as drawn, with a margin for wide pens.
inline void Touch(Surface& s, const QRect& r) { s.dirty |= r.adjusted(-3, -3, 3, 3); }

// The surface of an id, of a widget (its own, or its nearest ancestor's), and the frame a
// widget lies in; null or 0 for none. Forget drops a widget that goes.
Surface* Find(int id);
int SurfaceOf(QWidget* widget);
Surface* FrameOf(QWidget* widget);
void Forget(QWidget* widget);

QColor Color(std::uint32_t rgb);
QFont Font(const std::string& face, int points);
QPixmap PixmapOf(const Picture& picture);
// A static's text as the platform draws it: "&D" underlines the D, "&&" is one ampersand.
QString StaticText(const std::string& utf8);

// The key a static's mnemonic makes ("Alt+D" for "&Date:"), or nothing.
QString Mnemonic(const std::string& utf8, bool noPrefix);

// The text of a static or a menu item without its mnemonic's "&" ("&&" is one ampersand).
QString WithoutMnemonic(const std::string& utf8);

// Tells Qt's accessibility how to show the frames and their client areas: once, at start
// (accessibility.cpp).
void InstallAccessibility();
inline const char kFrameName[] = "win16-frame";
inline const char kClientName[] = "win16-client";
inline const char kEditName[] = "win16-edit";
inline const char kHelpName[] = "win16-help";  // the help viewer's window

// An edit's text and selection as a screen reader was told them (SetEditState): taken before
// a change, they tell what the change was, once (accessibility.cpp). While a QuietAccessibility
// lives, what Qt would tell itself of its widget goes nowhere.
struct EditShown {
  QString text;
  int anchor = 0, caret = 0;
};
EditShown ShownIn(const QWidget* edit);
void TellEditChange(QWidget* edit, const EditShown& before);
class QuietAccessibility {
 public:
  explicit QuietAccessibility(QObject* object);
  ~QuietAccessibility();
  QuietAccessibility(const QuietAccessibility&) = delete;
  QuietAccessibility& operator=(const QuietAccessibility&) = delete;

 private:
  QObject* previous_;
};

// The filter that takes keys and mouse input from Qt before the widgets (input.cpp).
QObject* NewInputFilter();

// Puts the frames' pending drawing on the screen: all of it, or only what is due (painting.cpp).
void FlushAll(bool dueOnly);

}  // namespace win16::driver
