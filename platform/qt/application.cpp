// The display driver's application: Qt started on the platform the layer chose, its
// messages, fonts and the screen, the clipboard, and the wait for events.
//
// Qt starts lazily, on the first surface; a conversion from the command line never gets
// here. Keys typed in our frames are taken from Qt before any widget sees them and handed
// to the layer, which applies them itself; Qt's widgets only show the result.
#include <unistd.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QScreen>
#include <QSettings>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/qt/driver_internal.h"

namespace win16::driver {

bool Started() { return application != nullptr; }

namespace {

std::string& ProgramLabel() {
  static std::string label = "pricemill";
  return label;
}

// What the program's lines on standard error begin with.
std::string& ProgramCaption() {
  static std::string caption = "pricemill";
  return caption;
}

// Qt's own messages: what is only a remark (a warning that the offscreen platform cannot
// raise a window, that XDG_RUNTIME_DIR is unset) is not the user's business; a real error
// reaches standard error under the program's name; and a failure that Qt would end the
// process for (the display cannot be opened after all) ends it with a message and status
// 1, as a missing display does, not in an abort.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s: the display could not be opened: %s\n", ProgramCaption().c_str(),
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    _exit(1);
  }
  if (type == QtCriticalMsg)
    std::fprintf(stderr, "%s: %s\n", ProgramCaption().c_str(), text.toLocal8Bit().constData());
}

}  // namespace

bool Start(const char* platform, const char* programName, const char* caption) {
  if (application) return true;
  // Qt aborts without a display: the offscreen platform where none was chosen.
  if (!platform || !*platform) platform = "offscreen";
  if (programName && *programName) ProgramLabel() = programName;
  ProgramCaption() = caption && *caption ? caption : ProgramLabel();
  // Qt takes options it knows out of argv: it gets a private one, of the name and the
  // platform alone. The name becomes the windows' class hint (WM_CLASS), by which docks and
  // task bars tie a window to its menu entry (StartupWMClass).
  static int argc = 3;
  static std::string name;
  name = ProgramLabel();
  static char option[] = "-platform";
  static std::string chosen;
  chosen = platform;
  static char* argv[] = {name.data(), option, chosen.data(), nullptr};
  qInstallMessageHandler(QtMessage);
  // Nothing of Qt's is kept in the user's files: the file dialog's history and state, which
  // Qt would write to ~/.config/QtProject.conf, go to a folder that cannot exist.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope,
                       QStringLiteral("/dev/null/pricemill-keeps-no-qt-settings"));
  application = new QApplication(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt set the user's locale; numbers stay in C form
  QApplication::setQuitOnLastWindowClosed(false);
  // The programs' font names, pinned so that metrics do not change with what is installed.
  for (const char* face : {"Helv", "MS Sans Serif", "System"}) QFont::insertSubstitution(face, "DejaVu Sans");
  application->installEventFilter(NewInputFilter());
  InstallAccessibility();
  return true;
}
FontMetrics MeasureFont(const std::string& face, int points) {
  Start(nullptr, nullptr, nullptr);
  const QFontMetrics m(Font(face, points));
  // The platform's average width: of the 52 letters, halved and rounded up.
  const int letters = m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return {m.height(), m.ascent(), m.descent(), (letters / 26 + 1) / 2, m.maxWidth(), m.leading()};
}

int TextWidth(const std::string& face, int points, const std::string& text) {
  Start(nullptr, nullptr, nullptr);
  return QFontMetrics(Font(face, points)).horizontalAdvance(QString::fromStdString(text));
}

Rect WorkArea() {
  Start(nullptr, nullptr, nullptr);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect ScreenRect() {
  Start(nullptr, nullptr, nullptr);
  const QRect r =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
std::string ClipboardText() {
  if (!Start(nullptr, nullptr, nullptr) || !QGuiApplication::clipboard()) return {};
  return QGuiApplication::clipboard()->text().toStdString();
}

void SetClipboardText(const std::string& text) {
  if (Start(nullptr, nullptr, nullptr) && QGuiApplication::clipboard())
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void SetEventSink(const EventSink& s) { sink = s; }

void WaitForEvents(int timeoutMs) {
  if (!Start(nullptr, nullptr, nullptr)) return;
  static QTimer* wake = [] {
    auto* t = new QTimer;
    t->setSingleShot(true);
    return t;
  }();
  if (timeoutMs >= 0) wake->start(timeoutMs);
  FlushAll(false);  // what was drawn is on the screen before the program waits
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProcessEvents() {
  if (!application) return;
  FlushAll(true);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace win16::driver
