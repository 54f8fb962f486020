// The display driver on Qt 6 Widgets: frames with their menu bars and backing images,
// controls, fonts, the cursor, the help viewer, and input reported to the layer.
//
// Qt starts lazily, on the first surface; a conversion from the command line never gets
// here. Keys typed in our frames are taken from Qt before any widget sees them and handed
// to the layer, which applies them itself; Qt's widgets only show the result.
#include "platform/qt/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace win16::driver {
namespace {

EventSink sink{};
QApplication* application = nullptr;

class FrameWidget;
class ClientWidget;

struct Surface {
  SurfaceKind kind = SurfaceKind::Frame;
  std::uintptr_t owner = 0;
  QWidget* widget = nullptr;  // the frame itself, or the control
  ClientWidget* client = nullptr;
  QMenuBar* menuBar = nullptr;
  QImage backing;
  bool blocked = false;
  bool maximized = false;  // a frame to show maximised
  bool fixWhenMaximized = false;  // a frame without a sizing border, to keep its maximised size
  int paints = 0;  // times the backing image went to the screen
  QRect dirty;     // what was drawn into the backing image since it last went to the screen
  bool presentDue = false;  // drawing waits to go to the screen at the next frame
  std::chrono::steady_clock::time_point lastPresent{};
  QTimer* presentTimer = nullptr;  // owned by the client widget
};

// Marks a part of the backing image as drawn, with a margin for wide pens.
void Touch(Surface& s, const QRect& r) { s.dirty |= r.adjusted(-3, -3, 3, 3); }
std::map<int, Surface> surfaces;
int nextSurface = 1;
std::map<QWidget*, int> surfaceOfWidget;
QPointer<QTextBrowser> helpViewer;

Surface* Find(int id) {
  auto it = surfaces.find(id);
  return it == surfaces.end() ? nullptr : &it->second;
}

// The surface a widget belongs to: its own, or its nearest ancestor's.
int SurfaceOf(QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    auto it = surfaceOfWidget.find(widget);
    if (it != surfaceOfWidget.end()) return it->second;
  }
  return 0;
}

Surface* FrameOf(QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* top = widget->window();
  auto it = surfaceOfWidget.find(top);
  return it == surfaceOfWidget.end() ? nullptr : Find(it->second);
}

QColor Color(std::uint32_t rgb) { return QColor(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff); }

QFont Font(const std::string& face, int points) {
  QFont font(QString::fromStdString(face.empty() ? "System" : face));
  font.setPointSize(points > 0 ? points : 10);
  return font;
}

// A picture from XPM rows: '.' black, '#' white, ' ' and 'x' (inverting) transparent.
QPixmap PixmapOf(const Picture& picture) {
  if (picture.xpm) return QPixmap(picture.xpm);
  return QPixmap();
}

class ClientWidget : public QWidget {
 public:
  ClientWidget(QWidget* parent, int id) : QWidget(parent), id_(id) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    Surface* s = Find(id_);
    if (!s) return;
    QPainter painter(this);
    painter.drawImage(e->rect().topLeft(), s->backing, e->rect());
    ++s->paints;
  }
  void resizeEvent(QResizeEvent*) override {
    Surface* s = Find(id_);
    if (!s) return;
    if (size().isEmpty()) {  // too small to draw in: nothing is drawn, nothing is said
      s->backing = QImage();
      s->dirty = QRect();
      return;
    }
    QImage grown(size(), QImage::Format_RGB32);
    grown.fill(Qt::white);
    QPainter painter(&grown);
    painter.drawImage(0, 0, s->backing);
    painter.end();
    s->backing = grown;
    if (sink.exposed) sink.exposed(s->owner);
  }
  void mouseMoveEvent(QMouseEvent* e) override { Report(0x0200, e); }
  void mousePressEvent(QMouseEvent* e) override {
    Report(e->button() == Qt::RightButton ? 0x0204 : 0x0201, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Report(e->button() == Qt::RightButton ? 0x0205 : 0x0202, e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Report(0x0203, e); }

 private:
  void Report(unsigned message, QMouseEvent* e) {
    Surface* s = Find(id_);
    if (s && !s->blocked && sink.mouse) sink.mouse(s->owner, message, int(e->position().x()), int(e->position().y()));
  }
  int id_;
};

// What a frame's window-manager hints say: its type, and only the buttons its styles name.
Qt::WindowFlags FrameFlags(const SurfaceSpec& spec) {
  Qt::WindowFlags flags = (spec.dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
  if (spec.caption) flags |= Qt::WindowTitleHint;
  if (spec.closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (spec.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  if (spec.maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

class FrameWidget : public QWidget {
 public:
  FrameWidget(int id, Qt::WindowFlags flags) : QWidget(nullptr, flags), id_(id) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the layer decides: WM_CLOSE goes to the window procedure
    Surface* s = Find(id_);
    if (s && !s->blocked && sink.close) sink.close(s->owner);
  }
  void moveEvent(QMoveEvent*) override { Moved(); }
  // The menu bar and the client area follow the frame's size; the client's picture grows
  // with it (ClientWidget::resizeEvent).
  void resizeEvent(QResizeEvent*) override {
    Surface* s = Find(id_);
    if (!s || !s->client) return;
    const int menu = s->menuBar ? s->menuBar->height() : 0;
    if (s->menuBar) s->menuBar->setGeometry(0, 0, width(), menu);
    s->client->setGeometry(0, menu, width(), std::max(0, height() - menu));
    FixMaximizedSize();
    Moved();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) Moved();
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
      Surface* s = Find(id_);
      if (s && sink.activated) sink.activated(s->owner);
    }
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    FixMaximizedSize();
  }

 private:
  // Once the window manager has maximised a frame without a sizing border, its size stays.
  void FixMaximizedSize() {
    Surface* s = Find(id_);
    if (!s || !s->fixWhenMaximized || !isMaximized() || !windowHandle() || !windowHandle()->isExposed()) return;
    s->fixWhenMaximized = false;
    setFixedSize(size());
  }
  void Moved() {
    Surface* s = Find(id_);
    if (!s || !s->client || !sink.frameMoved) return;
    const QPoint origin = s->client->mapToGlobal(QPoint(0, 0));
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    sink.frameMoved(s->owner, {origin.x(), origin.y(), origin.x() + s->client->width(), origin.y() + s->client->height()},
                    state);
  }
  int id_;
};

int VirtualKey(const QKeyEvent* e) {
  const int key = e->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Plus: case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Slash: return 0xBF;
  }
  return 0;
}

int Character(const QKeyEvent* e, int virtualKey) {
  if ((e->modifiers() & Qt::ControlModifier) && virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey & 0x1f;
  switch (virtualKey) {
    case 0x08: return 8;
    case 0x09: return '\t';
    case 0x0D: return '\r';
    case 0x1B: return 27;
  }
  // The character typed, whole: the layer gives it to the program as UTF-8.
  const QString text = e->text();
  const QList<uint> points = text.toUcs4();
  if (points.size() != 1) return 0;
  const uint c = points.at(0);
  return c >= 32 && c != 127 && !(c >= 0x80 && c < 0xA0) ? int(c) : 0;
}

// The menu bar's keys, as the platform has them: F10, or Alt pressed and released alone,
// selects the menu bar (its first menu opens; Left and Right then move between the menus
// and Esc closes them, which Qt's menus do themselves). True when the key was one of them.
bool MenuKey(Surface& frame, const QKeyEvent* k, bool down) {
  static bool altAlone = false;
  if (frame.blocked) return false;
  const bool f10 = k->key() == Qt::Key_F10 && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
  if (k->key() == Qt::Key_Alt) {
    if (down) altAlone = !k->isAutoRepeat();
    if (down || !altAlone) return true;
  } else {
    if (down) altAlone = false;
    if (!f10) return false;
    if (!down) return true;
  }
  altAlone = false;
  const QList<QAction*> menus = frame.menuBar->actions();
  if (menus.isEmpty()) return true;
  frame.menuBar->setActiveAction(menus.front());
  return true;
}

// Takes keys and mouse input from Qt before the widgets: keys for the layer, nothing for a
// frame under a modal window.
class InputFilter : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    QWidget* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (type == QEvent::ShortcutOverride) {
      // In a frame without a menu, Alt with a letter is the dialog manager's mnemonic: it
      // comes as a key, and Qt's own shortcut for a button's "&" never fires beside it.
      Surface* frame = FrameOf(widget);
      auto* k = static_cast<QKeyEvent*>(event);
      if (!frame || frame->menuBar || !(k->modifiers() & Qt::AltModifier)) return false;
      event->accept();
      return true;
    }
    if (!key && !mouse) return false;
    Surface* frame = FrameOf(widget);
    if (!frame) return false;  // the help viewer and Qt's own windows keep their input
    if (frame->blocked) return true;
    if (!key) {
      const int id = SurfaceOf(widget);
      Surface* s = Find(id);
      if (s && s->kind == SurfaceKind::Edit) {  // the layer places the caret and selects itself
        auto* m = static_cast<QMouseEvent*>(event);
        const unsigned message = type == QEvent::MouseButtonPress ? 0x0201 : type == QEvent::MouseButtonRelease ? 0x0202
                               : type == QEvent::MouseButtonDblClick ? 0x0203 : 0x0200;
        if (m->button() != Qt::LeftButton && !(message == 0x0200 && (m->buttons() & Qt::LeftButton))) return message != 0x0200;
        const QPoint at = s->widget->mapFromGlobal(m->globalPosition().toPoint());
        if (sink.mouse) sink.mouse(s->owner, message, at.x(), at.y());
        return true;
      }
      return false;
    }
    auto* k = static_cast<QKeyEvent*>(event);
    const bool alt = k->modifiers() & Qt::AltModifier;
    const int vk = VirtualKey(k);
    // Keys for the menu bar or an open menu are theirs (Left, Right, Esc, Enter).
    if (frame->menuBar && (widget == frame->menuBar || QApplication::activePopupWidget())) return false;
    if (frame->menuBar && MenuKey(*frame, k, type == QEvent::KeyPress)) return true;
    // Alt with a letter opens a frame's menu: that is Qt's. In a frame without a menu it is
    // a mnemonic of the dialog, the layer's.
    if (frame->menuBar && alt && vk >= 'A' && vk <= 'Z') return false;
    if (k->key() == Qt::Key_Alt) return true;
    const bool shift = (k->modifiers() & Qt::ShiftModifier) || k->key() == Qt::Key_Backtab;
    if (sink.key) sink.key(frame->owner, type == QEvent::KeyPress, vk, Character(k, vk), alt, shift);
    return true;
  }
};

void Forget(QWidget* widget) { surfaceOfWidget.erase(widget); }

// A static's text as the platform draws it: "&D" underlines the D, "&&" is one ampersand.
QString StaticText(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  QString html;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString c = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
    i += c.size() - 1;
    bool underline = false;
    if (c == "&" && i + 1 < text.size()) {
      ++i;
      c = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
      i += c.size() - 1;
      underline = c != "&";
    }
    QString piece = c.toHtmlEscaped();
    html += underline ? "<u>" + piece + "</u>" : piece;
  }
  return html;
}

}  // namespace

bool Started() { return application != nullptr; }

namespace {

std::string& ProgramLabel() {
  static std::string label = "pricemill";
  return label;
}

// Qt's own messages: what is only a remark (a warning that the offscreen platform cannot
// raise a window, that XDG_RUNTIME_DIR is unset) is not the user's business; a real error
// reaches standard error under the program's name; and a failure that Qt would end the
// process for (the display cannot be opened after all) ends it with a message and status
// 1, as a missing display does, not in an abort.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s: the display could not be opened: %s\n", ProgramLabel().c_str(),
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    _exit(1);
  }
  if (type == QtCriticalMsg) std::fprintf(stderr, "%s: %s\n", ProgramLabel().c_str(), text.toLocal8Bit().constData());
}

}  // namespace

bool Start(const char* platform, const char* programName) {
  if (application) return true;
  // Qt aborts without a display: the offscreen platform where none was chosen.
  if (!platform || !*platform) platform = "offscreen";
  if (programName && *programName) ProgramLabel() = programName;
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
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/pricemill-keeps-no-qt-settings"));
  application = new QApplication(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt set the user's locale; numbers stay in C form
  QApplication::setQuitOnLastWindowClosed(false);
  // The programs' font names, pinned so that metrics do not change with what is installed.
  for (const char* face : {"Helv", "MS Sans Serif", "System"}) QFont::insertSubstitution(face, "DejaVu Sans");
  application->installEventFilter(new InputFilter);
  return true;
}

int CreateSurface(const SurfaceSpec& spec) {
  if (!Start(nullptr, nullptr)) return 0;
  const int id = nextSurface++;
  Surface s;
  s.kind = spec.kind;
  s.owner = spec.owner;
  if (spec.kind == SurfaceKind::Frame) {
    auto* frame = new FrameWidget(id, FrameFlags(spec));
    frame->setWindowTitle(QString::fromStdString(spec.text));
    if (spec.icon.xpm) frame->setWindowIcon(QIcon(PixmapOf(spec.icon)));
    if (!spec.fontFace.empty() && spec.fontPoints) frame->setFont(Font(spec.fontFace, spec.fontPoints));
    frame->setGeometry(spec.rect.left, spec.rect.top, spec.rect.Width(), spec.rect.Height());
    // Without a sizing border the user cannot resize it. A maximised one is first sized by the
    // window manager, which leaves room for its frame, and keeps that size from then on.
    if (!spec.sizable && !spec.maximized) frame->setFixedSize(spec.rect.Width(), spec.rect.Height());
    s.fixWhenMaximized = !spec.sizable && spec.maximized;
    s.maximized = spec.maximized;
    // An owned window stays with its owner's frame: the window manager keeps it in front of
    // that frame, raises it when the frame is clicked, and hides it with the frame.
    if (Surface* owner = Find(spec.ownerFrame); owner && owner->kind == SurfaceKind::Frame) {
      frame->winId();
      owner->widget->winId();
      frame->windowHandle()->setTransientParent(owner->widget->windowHandle());
      if (spec.modal) frame->setWindowModality(Qt::WindowModal);
    }
    s.client = new ClientWidget(frame, id);
    s.client->setGeometry(0, 0, spec.rect.Width(), spec.rect.Height());
    s.backing = QImage(spec.rect.Width(), spec.rect.Height(), QImage::Format_RGB32);
    s.backing.fill(Qt::white);
    s.widget = frame;
  } else {
    Surface* parent = Find(spec.parent);
    if (!parent || !parent->client) return 0;
    QWidget* control = nullptr;
    switch (spec.kind) {
      case SurfaceKind::Edit: {
        auto* edit = new QLineEdit(parent->client);
        edit->setFrame(true);
        control = edit;
        break;
      }
      case SurfaceKind::Button: {
        auto* button = new QPushButton(QString::fromStdString(spec.text), parent->client);
        button->setDefault(spec.defaultButton);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, [owner = spec.owner] {
          if (sink.buttonClicked) sink.buttonClicked(owner);
        });
        control = button;
        break;
      }
      case SurfaceKind::Icon: {
        auto* label = new QLabel(parent->client);
        QPixmap pixmap = PixmapOf(spec.icon);
        if (pixmap.isNull() && spec.icon.stock)
          pixmap = application->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32);
        label->setPixmap(pixmap);
        control = label;
        break;
      }
      default: {
        auto* label = new QLabel(parent->client);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(spec.noPrefix ? Qt::PlainText : Qt::RichText);
        label->setText(spec.noPrefix ? QString::fromStdString(spec.text) : StaticText(spec.text));
        label->setProperty("win16NoPrefix", spec.noPrefix);
        control = label;
      }
    }
    if (!spec.fontFace.empty()) control->setFont(Font(spec.fontFace, spec.fontPoints));
    control->setGeometry(spec.rect.left, spec.rect.top, spec.rect.Width(), spec.rect.Height());
    control->hide();
    s.widget = control;
  }
  surfaceOfWidget[s.widget] = id;
  surfaces[id] = std::move(s);
  return id;
}

void DestroySurface(int id) {
  Surface* s = Find(id);
  if (!s) return;
  QWidget* widget = s->widget;
  Forget(widget);
  surfaces.erase(id);
  widget->hide();
  widget->deleteLater();
}

void ShowSurface(int id, bool visible) {
  Surface* s = Find(id);
  if (!s) return;
  if (visible && s->maximized) s->widget->showMaximized();
  else s->widget->setVisible(visible);
  if (visible && s->kind == SurfaceKind::Frame) {
    // Painting reaches the screen only once the window is exposed: wait for that, briefly.
    for (int i = 0; i < 200 && !(s->widget->windowHandle() && s->widget->windowHandle()->isExposed()); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      s = Find(id);
      if (!s) return;
    }
  }
}

void SetSurfaceRect(int id, const Rect& r) {
  Surface* s = Find(id);
  if (!s) return;
  if (s->kind == SurfaceKind::Frame && s->widget->minimumSize() == s->widget->maximumSize())
    s->widget->setFixedSize(r.Width(), r.Height());
  s->widget->setGeometry(r.left, r.top, r.Width(), r.Height());
  if (s->client) {
    const int menu = s->menuBar ? s->menuBar->height() : 0;
    s->client->setGeometry(0, menu, r.Width(), r.Height() - menu);
  }
}

Rect FrameOnScreen(int id) {
  Surface* s = Find(id);
  if (!s || s->kind != SurfaceKind::Frame) return {};
  const QRect r = s->widget->frameGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void SetSurfaceText(int id, const std::string& text) {
  Surface* s = Find(id);
  if (!s) return;
  const QString t = QString::fromStdString(text);
  if (s->kind == SurfaceKind::Frame) s->widget->setWindowTitle(t);
  else if (auto* label = qobject_cast<QLabel*>(s->widget))
    label->setText(label->property("win16NoPrefix").toBool() ? t : StaticText(text));
  else if (auto* button = qobject_cast<QPushButton*>(s->widget)) button->setText(t);
}

void SetMenu(int id, const std::vector<MenuEntry>& menu, int height) {
  Surface* s = Find(id);
  if (!s || s->kind != SurfaceKind::Frame) return;
  auto* bar = new QMenuBar(s->widget);
  for (const MenuEntry& popup : menu) {
    QMenu* m = bar->addMenu(QString::fromStdString(popup.text));
    for (const MenuEntry& item : popup.items) {
      QAction* action = m->addAction(QString::fromStdString(item.text));
      QObject::connect(action, &QAction::triggered, [owner = s->owner, command = item.command] {
        if (sink.menuCommand) sink.menuCommand(owner, command);
      });
    }
  }
  bar->setFixedHeight(height);
  bar->setGeometry(0, 0, s->widget->width(), height);
  s->menuBar = bar;
  s->client->setGeometry(0, height, s->widget->width(), s->widget->height() - height);
}

void SetEditState(int id, const std::string& text, int start, int end) {
  Surface* s = Find(id);
  auto* edit = s ? qobject_cast<QLineEdit*>(s->widget) : nullptr;
  if (!edit) return;
  const QSignalBlocker quiet(edit);
  const QString t = QString::fromStdString(text);
  if (edit->text() != t) edit->setText(t);
  // The layer counts bytes of UTF-8, the widget UTF-16 units.
  const auto units = [&](int bytes) { return int(QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(size_t(std::max(bytes, 0)), text.size()))).size()); };
  start = units(start), end = units(end);
  if (start == end) edit->setCursorPosition(end);
  else edit->setSelection(start, end - start);
}

void SetButtonDefault(int id, bool drawnAsDefault) {
  Surface* s = Find(id);
  if (auto* button = s ? qobject_cast<QPushButton*>(s->widget) : nullptr) button->setDefault(drawnAsDefault);
}

bool ButtonIsDefault(int id) {
  Surface* s = Find(id);
  auto* button = s ? qobject_cast<QPushButton*>(s->widget) : nullptr;
  return button && button->isDefault();
}

void ResizeFrame(int id, int width, int height) {
  if (Surface* s = Find(id); s && s->kind == SurfaceKind::Frame) {
    if (s->widget->minimumSize() == s->widget->maximumSize()) return;  // no sizing border
    s->widget->resize(width, height);
  }
}

void SetFrameState(int id, int state) {
  Surface* s = Find(id);
  if (!s || s->kind != SurfaceKind::Frame) return;
  if (state == 1) s->widget->showMinimized();
  else if (state == 2) s->widget->showMaximized();
  else s->widget->showNormal();
  QCoreApplication::processEvents();
}

void PressScreenKey(int virtualKey, bool alt) {
  Qt::Key key = Qt::Key_unknown;
  QString text;
  if (virtualKey >= 'A' && virtualKey <= 'Z') key = Qt::Key(Qt::Key_A + (virtualKey - 'A')), text = QChar(virtualKey + 32);
  else if (virtualKey >= 0x70 && virtualKey <= 0x7B) key = Qt::Key(Qt::Key_F1 + (virtualKey - 0x70));
  else if (virtualKey == 0x25) key = Qt::Key_Left;
  else if (virtualKey == 0x27) key = Qt::Key_Right;
  else if (virtualKey == 0x26) key = Qt::Key_Up;
  else if (virtualKey == 0x28) key = Qt::Key_Down;
  else if (virtualKey == 0x1B) key = Qt::Key_Escape;
  else if (virtualKey == 0x0D) key = Qt::Key_Return;
  else if (virtualKey == 0x12) key = Qt::Key_Alt;
  QWidget* target = QApplication::activePopupWidget();
  if (!target) target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) return;
  const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Alt ? Qt::AltModifier : modifiers, text);
  QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
  QCoreApplication::sendEvent(target, &override);
  QCoreApplication::sendEvent(target, &press);
  QWidget* now = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : target;
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(now, &release);
  QCoreApplication::processEvents();
}

int OpenMenu(int id) {
  Surface* s = Find(id);
  if (!s || !s->menuBar || !s->menuBar->activeAction()) return -1;
  return int(s->menuBar->actions().indexOf(s->menuBar->activeAction()));
}

int EditPositionAt(int id, int x) {
  Surface* s = Find(id);
  auto* edit = s ? qobject_cast<QLineEdit*>(s->widget) : nullptr;
  if (!edit) return 0;
  const int at = edit->cursorPositionAt(QPoint(x, edit->height() / 2));
  return int(edit->text().left(at).toUtf8().size());  // in bytes of UTF-8, as the layer counts
}

void FocusSurface(int id) {
  if (Surface* s = Find(id)) s->widget->setFocus(Qt::OtherFocusReason);
}

void ActivateFrame(int id) {
  if (Surface* s = Find(id); s && s->kind == SurfaceKind::Frame) {
    s->widget->raise();
    s->widget->activateWindow();
  }
}

void BlockInput(int id, bool blocked) {
  if (Surface* s = Find(id)) s->blocked = blocked;
}

// A cursor from its picture. X11 cannot invert the screen under a cursor, so the pixels
// that would invert it ('x') are drawn as a grey rim, which shows on light and dark alike.
QCursor CursorOf(const Picture& picture) {
  if (!picture.xpm) return QCursor(picture.stock == 32514 ? Qt::WaitCursor : Qt::ArrowCursor);
  int width = 0, height = 0, colours = 0;
  std::sscanf(picture.xpm[0], "%d %d %d", &width, &height, &colours);
  std::vector<std::string> rows(picture.xpm, picture.xpm + 1 + colours + height);
  for (int i = 1; i <= colours; ++i)
    if (rows[size_t(i)].rfind("x ", 0) == 0) rows[size_t(i)] = "x c #808080";
  std::vector<const char*> lines;
  for (const std::string& row : rows) lines.push_back(row.c_str());
  return QCursor(QPixmap(lines.data()), picture.hotX, picture.hotY);
}

void SetCursorPicture(int id, const Picture& picture) {
  Surface* s = Find(id);
  if (!s) return;
  // Made once each, and kept past the end of Qt: never destroyed.
  static auto* made = new std::map<std::pair<const char* const*, int>, QCursor>;
  const auto key = std::make_pair(picture.xpm, picture.stock);
  auto it = made->find(key);
  if (it == made->end()) it = made->emplace(key, CursorOf(picture)).first;
  QWidget* over = s->client ? s->client : s->widget;
  over->setCursor(it->second);
}

void GrabMouse(int id, bool grab) {
  Surface* s = Find(id);
  if (!s || !s->client) return;
  if (grab) s->client->grabMouse();
  else s->client->releaseMouse();
}

void FillRect(int id, const Rect& r, std::uint32_t rgb) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull()) return;
  QPainter painter(&s->backing);
  painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), Color(rgb));
  Touch(*s, QRect(r.left, r.top, r.Width(), r.Height()));
}

void DrawText(int id, int x, int y, const std::string& text, const std::string& face, int points,
              std::uint32_t textRgb, bool opaque, std::uint32_t backRgb) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull()) return;
  QPainter painter(&s->backing);
  const QFont font = Font(face, points);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QString t = QString::fromStdString(text);
  if (opaque) painter.fillRect(QRect(x, y, metrics.horizontalAdvance(t), metrics.height()), Color(backRgb));
  painter.setPen(Color(textRgb));
  painter.drawText(x, y + metrics.ascent(), t);
  Touch(*s, QRect(x, y, metrics.horizontalAdvance(t), metrics.height()).united(metrics.boundingRect(t).translated(x, y + metrics.ascent())));
}

namespace {

// The angles of a radial through (x, y) and the span from start to end, in Qt's 1/16
// degrees counter-clockwise from 3 o'clock: parametric on the ellipse, as Qt measures them.
void Angles(const Rect& b, int startX, int startY, int endX, int endY, int& start, int& span) {
  const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
  const double a = std::max(1.0, b.Width() / 2.0), r = std::max(1.0, b.Height() / 2.0);
  const double from = std::atan2(-(startY - cy) / r, (startX - cx) / a);
  const double to = std::atan2(-(endY - cy) / r, (endX - cx) / a);
  double sweep = to - from;
  while (sweep <= 0) sweep += 2 * M_PI;  // equal radials: the whole way round
  start = int(std::lround(from * 180 / M_PI * 16));
  span = int(std::lround(sweep * 180 / M_PI * 16));
}

QPen Pen(std::uint32_t rgb, int width) {
  QPen pen(Color(rgb));
  pen.setWidth(std::max(1, width));
  return pen;
}

}  // namespace

namespace {

// An arc, or a pie filled with `brushRgb` when it has one, on a frame's backing image.
void DrawArcOrPie(int id, const Rect& b, int startX, int startY, int endX, int endY, std::uint32_t penRgb,
                  int penWidth, const std::uint32_t* brushRgb) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull()) return;
  int start = 0, span = 0;
  Angles(b, startX, startY, endX, endY, start, span);
  QPainter painter(&s->backing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Pen(penRgb, penWidth));
  const QRect bounds(b.left, b.top, b.Width(), b.Height());
  if (!brushRgb) {
    painter.drawArc(bounds, start, span);
  } else {
    painter.setBrush(QBrush(Color(*brushRgb)));
    if (span >= 360 * 16) painter.drawEllipse(bounds);
    else painter.drawPie(bounds, start, span);
  }
  Touch(*s, bounds.adjusted(-penWidth, -penWidth, penWidth, penWidth));
}

}  // namespace

void DrawArc(int id, const Rect& b, int startX, int startY, int endX, int endY, std::uint32_t penRgb, int penWidth) {
  DrawArcOrPie(id, b, startX, startY, endX, endY, penRgb, penWidth, nullptr);
}

void DrawPie(int id, const Rect& b, int startX, int startY, int endX, int endY, std::uint32_t penRgb, int penWidth,
             std::uint32_t brushRgb) {
  DrawArcOrPie(id, b, startX, startY, endX, endY, penRgb, penWidth, &brushRgb);
}

namespace {

// The screen shows what was drawn, not each step of drawing it: what a frame's picture
// gained goes to the screen at most once a display frame, and the latest state always
// does, at the latest when the program next waits for input.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

void Flush(Surface& s) {
  s.presentDue = false;
  s.lastPresent = std::chrono::steady_clock::now();
  if (!s.client || s.dirty.isEmpty()) return;
  const QRect part = s.dirty.intersected(s.client->rect());
  s.dirty = QRect();
  if (!part.isEmpty()) s.client->repaint(part);
}

// Puts the frames' pending drawing on the screen: all of it before the program waits, and
// what is due (its frame is over) whenever Qt's events are run.
void FlushAll(bool dueOnly) {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [id, s] : surfaces)
    if ((s.presentDue || !s.dirty.isEmpty()) && (!dueOnly || now - s.lastPresent >= kFrameInterval)) Flush(s);
}

// Arms the frame's timer, which puts its pending drawing on the screen when the frame is over
// and the program runs its events.
void SchedulePresent(int id, Surface& s) {
  s.presentDue = true;
  if (!s.presentTimer) {
    s.presentTimer = new QTimer(s.client);
    s.presentTimer->setSingleShot(true);
    QObject::connect(s.presentTimer, &QTimer::timeout, [id] {
      if (Surface* due = Find(id); due && due->presentDue) Flush(*due);
    });
  }
  if (!s.presentTimer->isActive()) s.presentTimer->start(kFrameInterval);
}

}  // namespace

// Only what was drawn goes to the screen (the gauge redraws a band and a disc, not the whole
// backdrop, a hundred times an installation), and no more often than the screen shows it: a
// redraw that erases a band and writes it again within one frame never shows it blank.
void Present(int id) {
  Surface* s = Find(id);
  if (!s || !s->client || s->dirty.isEmpty()) return;
  if (std::chrono::steady_clock::now() - s->lastPresent >= kFrameInterval) Flush(*s);
  else SchedulePresent(id, *s);  // the next present after this frame, or the next wait, shows it
}

// A paint's drawing, which the program may well go on with at once (a band erased, then
// written): it goes to the screen with the next present after this frame, or when the
// program waits, never on its own.
void PresentLater(int id) {
  Surface* s = Find(id);
  if (s && s->client && !s->dirty.isEmpty()) SchedulePresent(id, *s);
}

int PaintCount(int id) {
  const Surface* s = Find(id);
  return s ? s->paints : 0;
}

std::uint32_t PixelAt(int id, int x, int y) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull() || !s->backing.valid(x, y)) return 0;
  return s->backing.pixel(x, y) & 0xffffff;
}

bool SaveScreenshot(int id, const std::string& path) {
  Surface* s = Find(id);
  return s && s->widget->grab().save(QString::fromStdString(path));
}

FontMetrics MeasureFont(const std::string& face, int points) {
  Start(nullptr, nullptr);
  const QFontMetrics m(Font(face, points));
  // The platform's average width: of the 52 letters, halved and rounded up.
  const int letters = m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return {m.height(), m.ascent(), m.descent(), (letters / 26 + 1) / 2, m.maxWidth(), m.leading()};
}

int TextWidth(const std::string& face, int points, const std::string& text) {
  Start(nullptr, nullptr);
  return QFontMetrics(Font(face, points)).horizontalAdvance(QString::fromStdString(text));
}

Rect WorkArea() {
  Start(nullptr, nullptr);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect ScreenRect() {
  Start(nullptr, nullptr);
  const QRect r = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

namespace {
struct FileDialogState {
  QPointer<QFileDialog> dialog;
  int outcome = 0;
  std::string chosen;
};
std::map<int, FileDialogState> fileDialogs;
int nextFileDialog = 1;
}  // namespace

int OpenFileDialog(const FileDialogSpec& spec) {
  if (!Start(nullptr, nullptr)) return 0;
  const int id = nextFileDialog++;
  auto* dialog = new QFileDialog(nullptr, QString::fromStdString(spec.title), QString::fromStdString(spec.directory));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const std::string& f : spec.filters) filters << QString::fromStdString(f);
  dialog->setNameFilters(filters);
  if (spec.filterIndex >= 0 && spec.filterIndex < filters.size()) dialog->selectNameFilter(filters[spec.filterIndex]);
  dialog->setWindowModality(Qt::ApplicationModal);
  fileDialogs[id].dialog = dialog;
  QObject::connect(dialog, &QDialog::finished, [id, dialog](int result) {
    FileDialogState& state = fileDialogs[id];
    state.outcome = result == QDialog::Accepted && !dialog->selectedFiles().isEmpty() ? 1 : -1;
    if (state.outcome == 1) state.chosen = dialog->selectedFiles().first().toStdString();
  });
  dialog->show();  // never exec(): Qt's own loop would not run the layer's queue
  return id;
}

int FileDialogOutcome(int id, std::string& chosen) {
  auto it = fileDialogs.find(id);
  if (it == fileDialogs.end()) return -1;
  chosen = it->second.chosen;
  return it->second.outcome;
}

void CloseFileDialog(int id) {
  auto it = fileDialogs.find(id);
  if (it == fileDialogs.end()) return;
  if (it->second.dialog) {
    it->second.dialog->hide();
    it->second.dialog->deleteLater();
  }
  fileDialogs.erase(it);
}

void AnswerFileDialog(int id, const std::string& hostPath) {
  auto it = fileDialogs.find(id);
  if (it == fileDialogs.end() || !it->second.dialog) return;
  QFileDialog* dialog = it->second.dialog;
  if (hostPath.empty()) {
    dialog->reject();
    return;
  }
  dialog->selectFile(QString::fromStdString(hostPath));
  QMetaObject::invokeMethod(dialog, "accept");
  // The dialog checks the name against its folder's listing, which it loads on a thread of
  // its own; until that is in, it refuses. An existing file is then taken as chosen.
  FileDialogState& state = fileDialogs[id];
  if (state.outcome == 0 && QFileInfo::exists(QString::fromStdString(hostPath))) {
    state.outcome = 1;
    state.chosen = hostPath;
  }
}

bool ShowHelp(const std::string& hostPath, const std::string& anchor) {
  if (!Start(nullptr, nullptr)) return false;
  if (!helpViewer) {
    helpViewer = new QTextBrowser;
    helpViewer->setOpenExternalLinks(false);
    helpViewer->resize(560, 480);
  }
  helpViewer->setSource(QUrl::fromLocalFile(QString::fromStdString(hostPath)));
  helpViewer->setWindowTitle(helpViewer->documentTitle().isEmpty() ? QStringLiteral("Help") : helpViewer->documentTitle());
  if (!anchor.empty()) helpViewer->scrollToAnchor(QString::fromStdString(anchor));
  // The topic asked for comes to the front, above the dialog that asked for it.
  helpViewer->show();
  helpViewer->raise();
  helpViewer->activateWindow();
  return true;
}

void CloseHelp() {
  if (helpViewer) {
    helpViewer->close();
    helpViewer->deleteLater();
    helpViewer = nullptr;
  }
}

bool HelpShown() { return helpViewer && helpViewer->isVisible(); }

std::string ClipboardText() {
  if (!Start(nullptr, nullptr) || !QGuiApplication::clipboard()) return {};
  return QGuiApplication::clipboard()->text().toStdString();
}

void SetClipboardText(const std::string& text) {
  if (Start(nullptr, nullptr) && QGuiApplication::clipboard()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void SetEventSink(const EventSink& s) { sink = s; }

void WaitForEvents(int timeoutMs) {
  if (!Start(nullptr, nullptr)) return;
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
