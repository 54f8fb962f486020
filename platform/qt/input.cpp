// The display driver's input: keys and the mouse taken from Qt before its widgets and
// reported to the layer, which applies them itself; the menu bar's keys; keys pressed on the
// screen for the tests.
#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>

#include "platform/qt/driver_internal.h"

namespace win16::driver {
namespace {

int VirtualKey(const QKeyEvent* e) {
  const int key = e->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return 0xBB;
    case Qt::Key_Minus:
      return 0xBD;
    case Qt::Key_Slash:
      return 0xBF;
  }
  return 0;
}

int Character(const QKeyEvent* e, int virtualKey) {
  if ((e->modifiers() & Qt::ControlModifier) && virtualKey >= 'A' && virtualKey <= 'Z')
    return virtualKey & 0x1f;
  switch (virtualKey) {
    case 0x08:
      return 8;
    case 0x09:
      return '\t';
    case 0x0D:
      return '\r';
    case 0x1B:
      return 27;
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
        const unsigned message = type == QEvent::MouseButtonPress      ? 0x0201
                                 : type == QEvent::MouseButtonRelease  ? 0x0202
                                 : type == QEvent::MouseButtonDblClick ? 0x0203
                                                                       : 0x0200;
        if (m->button() != Qt::LeftButton && !(message == 0x0200 && (m->buttons() & Qt::LeftButton)))
          return message != 0x0200;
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

}  // namespace

QObject* NewInputFilter() { return new InputFilter; }

void PressScreenKey(int virtualKey, bool alt) {
  Qt::Key key = Qt::Key_unknown;
  QString text;
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    key = Qt::Key(Qt::Key_A + (virtualKey - 'A')), text = QChar(virtualKey + 32);
  else if (virtualKey >= 0x70 && virtualKey <= 0x7B)
    key = Qt::Key(Qt::Key_F1 + (virtualKey - 0x70));
  else if (virtualKey == 0x25)
    key = Qt::Key_Left;
  else if (virtualKey == 0x27)
    key = Qt::Key_Right;
  else if (virtualKey == 0x26)
    key = Qt::Key_Up;
  else if (virtualKey == 0x28)
    key = Qt::Key_Down;
  else if (virtualKey == 0x1B)
    key = Qt::Key_Escape;
  else if (virtualKey == 0x0D)
    key = Qt::Key_Return;
  else if (virtualKey == 0x12)
    key = Qt::Key_Alt;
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

}  // namespace win16::driver
