// The display driver's frames and controls: the frame and client widgets, the surfaces the
// layer makes and changes, menus, edits and buttons, window states, focus and cursors.
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/qt/driver_internal.h"

namespace win16::driver {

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

QColor Color(std::uint32_t rgb) {
  return QColor(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff);
}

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

void Forget(QWidget* widget) { surfaceOfWidget.erase(widget); }

QString Mnemonic(const std::string& utf8, bool noPrefix) {
  return noPrefix ? QString()
                  : QKeySequence::mnemonic(QString::fromStdString(utf8)).toString(QKeySequence::NativeText);
}

QString WithoutMnemonic(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == '&' && i + 1 < text.size()) ++i;  // "&D" is D, "&&" one ampersand
    plain += text.at(i);
  }
  return plain;
}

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

namespace {

// The largest a frame is made: as large as the whole desktop, and 4096 by 4096 at least. A
// window manager, or a user dragging on a large virtual screen, may ask for 32767 by 32767;
// the pictures of such a frame (its client's backing image, and the toolkit's own of the
// whole window) would take gigabytes and seconds to fill, for parts that no screen shows.
QSize LargestFrame() {
  QSize desktop(4096, 4096);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    desktop = desktop.expandedTo(screen->virtualSize());
  return desktop;
}

class ClientWidget : public QWidget {
 public:
  ClientWidget(QWidget* parent, int id) : QWidget(parent), id_(id) {
    setObjectName(kClientName);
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
    if (s && !s->blocked && sink.mouse)
      sink.mouse(s->owner, message, int(e->position().x()), int(e->position().y()));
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
  FrameWidget(int id, Qt::WindowFlags flags) : QWidget(nullptr, flags), id_(id) { setObjectName(kFrameName); }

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
    // A frame asked to be larger than the desktop is made the largest that can be seen, at
    // once, before anything is painted at the size asked for.
    if (const QSize largest = LargestFrame(); width() > largest.width() || height() > largest.height()) {
      resize(size().boundedTo(largest));
      return;
    }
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
    if (!s || !s->fixWhenMaximized || !isMaximized() || !windowHandle() || !windowHandle()->isExposed())
      return;
    s->fixWhenMaximized = false;
    setFixedSize(size());
  }
  void Moved() {
    Surface* s = Find(id_);
    if (!s || !s->client || !sink.frameMoved) return;
    const QPoint origin = s->client->mapToGlobal(QPoint(0, 0));
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    sink.frameMoved(
        s->owner, {origin.x(), origin.y(), origin.x() + s->client->width(), origin.y() + s->client->height()},
        state);
  }
  int id_;
};

}  // namespace

int CreateSurface(const SurfaceSpec& spec) {
  if (!Start(nullptr, nullptr, nullptr)) return 0;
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
    if (spec.sizable) frame->setMaximumSize(LargestFrame());  // what the window manager is told
    s.fixWhenMaximized = !spec.sizable && spec.maximized;
    s.maximized = spec.maximized;
    s.dialog = spec.dialog, s.alert = spec.alert;
    s.description = QString::fromStdString(spec.description);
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
        edit->setObjectName(kEditName);
        edit->setFrame(true);
        // Keys and the mouse go to the layer, which sets the text shown (SetEditState), and
        // so does a screen reader (accessibility.cpp): a text of the widget's that is not
        // the layer's was set from elsewhere (an input method), and goes to the layer once
        // the change is done. (Qt moves a line edit's selection on its own, when the focus
        // comes or goes and after a change; the selection shown is the layer's, set again
        // with each change.)
        const auto report = [edit, owner = spec.owner] {
          QMetaObject::invokeMethod(
              edit,
              [edit, owner] {
                if (!sink.editChanged || edit->text() == edit->property("win16Text").toString()) return;
                const QString text = edit->text();
                const auto bytes = [&](int units) { return int(text.left(units).toUtf8().size()); };
                const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
                // The caret stands where the selection was made from.
                const bool caretFirst = edit->hasSelectedText() && edit->cursorPosition() == start;
                sink.editChanged(owner, text.toStdString(), bytes(caretFirst ? end : start),
                                 bytes(caretFirst ? start : end));
              },
              Qt::QueuedConnection);
        };
        QObject::connect(edit, &QLineEdit::textChanged, edit, report);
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
        {
          const QuietAccessibility hush(label);  // the name, below, is what a screen reader hears
          label->setText(spec.noPrefix ? QString::fromStdString(spec.text) : StaticText(spec.text));
        }
        label->setProperty("win16NoPrefix", spec.noPrefix);
        label->setProperty("win16Mnemonic", Mnemonic(spec.text, spec.noPrefix));
        label->setAccessibleName(spec.noPrefix ? QString::fromStdString(spec.text)
                                               : WithoutMnemonic(spec.text));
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
  if (visible && s->maximized)
    s->widget->showMaximized();
  else
    s->widget->setVisible(visible);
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
  if (s->kind == SurfaceKind::Frame)
    s->widget->setWindowTitle(t);
  else if (auto* label = qobject_cast<QLabel*>(s->widget)) {
    const bool noPrefix = label->property("win16NoPrefix").toBool();
    {
      // A screen reader hears the name change, once, and only when it is a change.
      const QuietAccessibility hush(label);
      label->setText(noPrefix ? t : StaticText(text));
    }
    const QString name = noPrefix ? t : WithoutMnemonic(text);
    label->setProperty("win16Mnemonic", Mnemonic(text, noPrefix));
    if (QWidget* named = label->buddy())
      named->setProperty("win16Mnemonic", label->property("win16Mnemonic"));
    if (label->accessibleName() != name) {
      label->setAccessibleName(name);
      if (QWidget* named = label->buddy()) named->setAccessibleName(name);
    }
  } else if (auto* button = qobject_cast<QPushButton*>(s->widget))
    button->setText(t);
}

void SetMenu(int id, const std::vector<MenuEntry>& menu, int height) {
  Surface* s = Find(id);
  if (!s || s->kind != SurfaceKind::Frame) return;
  // A menu set again (an item checked) replaces the bar; the old one goes once the event
  // that may be running in it, the click on an item, is done.
  if (s->menuBar) {
    s->menuBar->hide();
    s->menuBar->deleteLater();
  }
  auto* bar = new QMenuBar(s->widget);
  for (const MenuEntry& popup : menu) {
    QMenu* m = bar->addMenu(QString::fromStdString(popup.text));
    for (const MenuEntry& item : popup.items) {
      // The text before a tab is the item's name; what follows is its accelerator, shown at
      // the right edge and told as the action's shortcut. The layer's accelerator table
      // does what it says: Qt's shortcut is only ever live inside the open menu itself.
      const size_t tab = item.text.find('\t');
      QAction* action = m->addAction(QString::fromStdString(item.text.substr(0, tab)));
      if (tab != std::string::npos) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcut(QKeySequence(QString::fromStdString(item.text.substr(tab + 1))));
      }
      if (item.checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      QObject::connect(action, &QAction::triggered, [owner = s->owner, command = item.command] {
        if (sink.menuCommand) sink.menuCommand(owner, command);
      });
    }
  }
  bar->setFixedHeight(height);
  bar->setGeometry(0, 0, s->widget->width(), height);
  if (s->widget->isVisible()) bar->show();
  s->menuBar = bar;
  s->client->setGeometry(0, height, s->widget->width(), s->widget->height() - height);
}

void SetEditState(int id, const std::string& text, int start, int end) {
  Surface* s = Find(id);
  auto* edit = s ? qobject_cast<QLineEdit*>(s->widget) : nullptr;
  if (!edit) return;
  const QSignalBlocker quiet(edit);
  const QString t = QString::fromStdString(text);
  // The layer counts bytes of UTF-8, the widget UTF-16 units.
  const auto units = [&](int bytes) {
    return int(
        QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(size_t(std::max(bytes, 0)), text.size())))
            .size());
  };
  start = units(start), end = units(end);
  const EditShown before = ShownIn(edit);
  {
    // Qt would tell a new text as all of the old removed and all of the new inserted, and a
    // caret moved on the way: what changed is told below, once.
    const QuietAccessibility hush(edit);
    edit->setProperty("win16Text", t);
    if (edit->text() != t) edit->setText(t);
    // The layer's selection, as a screen reader reads it: Qt drops a line edit's selection
    // when the focus leaves it, the layer's edit keeps it.
    edit->setProperty("win16Anchor", start);
    edit->setProperty("win16Caret", end);
    if (start == end)
      edit->setCursorPosition(end);
    else
      edit->setSelection(start, end - start);
  }
  TellEditChange(edit, before);
}

void SetSurfaceLabel(int id, int labelId) {
  Surface* s = Find(id);
  Surface* l = Find(labelId);
  auto* label = l ? qobject_cast<QLabel*>(l->widget) : nullptr;
  if (!s || !label) return;
  label->setBuddy(s->widget);
  s->widget->setAccessibleName(label->accessibleName());
  s->widget->setProperty("win16Mnemonic", label->property("win16Mnemonic"));  // its focus key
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
  if (state == 1)
    s->widget->showMinimized();
  else if (state == 2)
    s->widget->showMaximized();
  else
    s->widget->showNormal();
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
  if (grab)
    s->client->grabMouse();
  else
    s->client->releaseMouse();
}

}  // namespace win16::driver
