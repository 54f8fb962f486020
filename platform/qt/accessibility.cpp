// What a screen reader is told of the layer's windows, through Qt's accessibility (on Linux
// the desktop's accessibility bus). Edits, buttons, statics and menus are Qt's own widgets
// and speak for themselves, named as the layer names them (frames.cpp); the frames and their
// client areas are plain widgets, which Qt would show as fillers. A frame is told as what
// the layer's window is: the main window a frame, a dialog a dialog, a message box an alert
// with its text; a client area as the panel that holds the controls. An edit's text, caret
// and selection are the layer's, and what a screen reader changes of them goes to the layer.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>
#include <cstring>

#include "platform/qt/driver_internal.h"

namespace win16::driver {
namespace {

class FrameAccessible : public QAccessibleWidget {
 public:
  explicit FrameAccessible(QWidget* frame) : QAccessibleWidget(frame, QAccessible::Window) {}
  QAccessible::Role role() const override {
    const Surface* s = FrameOf(widget());
    if (s && s->alert) return QAccessible::AlertMessage;
    if (s && s->dialog) return QAccessible::Dialog;
    return QAccessible::Window;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->windowTitle();
    if (t == QAccessible::Description) {
      const Surface* s = FrameOf(widget());
      return s ? s->description : QString();
    }
    return QAccessibleWidget::text(t);
  }
};

// An edit as a screen reader reads and changes it. It reads the widget, which shows the
// layer's text and selection (SetEditState); it changes nothing of the widget itself, but
// gives the new text, caret and selection to the layer, which takes them as its own edit's
// (limit, notifications) and shows them again. Qt's own line edit interface would move the
// widget's text and selection behind the layer's back. Offsets are UTF-16 units, as Qt's.
class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit EditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = edit()->isEnabled();
    s.selectableText = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? Shown() : QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value) Give(text, int(text.size()), int(text.size()));
  }
  // The focus comes by the mnemonic of the static that names the edit.
  QStringList keyBindingsForAction(const QString& action) const override {
    const QString key = edit()->property("win16Mnemonic").toString();
    if (action == setFocusAction() && !key.isEmpty()) return {key};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && selectionCount() == 1) {
      *start = std::min(Anchor(), cursorPosition());
      *end = std::max(Anchor(), cursorPosition());
    }
  }
  int selectionCount() const override { return Anchor() != cursorPosition() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) setCursorPosition(cursorPosition());
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Give(edit()->text(), start, end);  // the caret at the end given
  }
  int cursorPosition() const override { return Layer("win16Caret"); }
  void setCursorPosition(int position) override { Give(edit()->text(), position, position); }
  QString text(int start, int end) const override { return Shown().mid(start, end - start); }
  int characterCount() const override { return int(Shown().size()); }
  QRect characterRect(int offset) const override {
    const QString shown = Shown();
    if (offset < 0 || offset > shown.size()) return {};
    const QFontMetrics metrics(edit()->font());
    const QRect inside = edit()->contentsRect();
    const int x = inside.x() + 2 + metrics.horizontalAdvance(shown.left(offset));
    const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 1;
    const QPoint at = edit()->mapToGlobal(QPoint(x, inside.y() + (inside.height() - metrics.height()) / 2));
    return {at, QSize(width, metrics.height())};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    QString whole = edit()->text();
    start = std::clamp(start, 0, int(whole.size()));
    end = std::clamp(end, start, int(whole.size()));
    whole.replace(start, end - start, text);
    Give(whole, start + int(text.size()), start + int(text.size()));
  }

 private:
  QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
  QString Shown() const { return edit()->displayText(); }
  // The layer's selection, from the anchor to the caret (SetEditState).
  int Layer(const char* property) const {
    return std::clamp(edit()->property(property).toInt(), 0, int(edit()->text().size()));
  }
  int Anchor() const { return Layer("win16Anchor"); }

  // To the layer: the text, and the selection from `anchor` to the caret, in bytes of UTF-8.
  void Give(const QString& text, int anchor, int caret) {
    const Surface* s = Find(SurfaceOf(edit()));
    if (!s || !sink.editChanged) return;
    const auto bytes = [&](int units) {
      return int(text.left(std::clamp(units, 0, int(text.size()))).toUtf8().size());
    };
    sink.editChanged(s->owner, text.toStdString(), bytes(anchor), bytes(caret));
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (widget->objectName() == kFrameName || widget->objectName() == kHelpName)
    return new FrameAccessible(widget);
  if (widget->objectName() == kClientName) return new QAccessibleWidget(widget, QAccessible::Pane);
  if (widget->objectName() == kEditName) return new EditAccessible(static_cast<QLineEdit*>(widget));
  return nullptr;
}

QObject* hushed = nullptr;  // QuietAccessibility's widget

// Everything Qt tells goes on to the desktop (the default handling), but for the hushed widget.
// A frame's change of its active state alone: Qt tells it beside the window system's own
// activation, which the bridge tells already, and tells a frame whose dialog goes as made
// inactive and active again.
bool OnlyActivation(QAccessibleEvent* event) {
  if (event->type() != QAccessible::StateChanged) return false;
  const QObject* object = event->object();
  if (!object || (object->objectName() != kFrameName && object->objectName() != kHelpName)) return false;
  QAccessible::State active;
  active.active = true;
  const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  return std::memcmp(&changed, &active, sizeof changed) == 0;
}

void Update(QAccessibleEvent* event) {
  if ((hushed && event->object() == hushed) || OnlyActivation(event)) return;
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(Update);
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(Factory);
  QAccessible::installUpdateHandler(Update);
}

QuietAccessibility::QuietAccessibility(QObject* object) : previous_(hushed) { hushed = object; }
QuietAccessibility::~QuietAccessibility() { hushed = previous_; }

EditShown ShownIn(const QWidget* edit) {
  return {edit->property("win16Text").toString(), edit->property("win16Anchor").toInt(),
          edit->property("win16Caret").toInt()};
}

void TellEditChange(QWidget* edit, const EditShown& before) {
  if (!QAccessible::isActive()) return;
  const EditShown now = ShownIn(edit);
  if (now.text != before.text) {
    // The part that differs, between what both share at the start and at the end.
    const QString& a = before.text;
    const QString& b = now.text;
    qsizetype head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
      ++tail;
    if (a.size() - head - tail > 0) {
      QAccessibleTextRemoveEvent removed(edit, int(head), a.mid(head, a.size() - head - tail));
      QAccessible::updateAccessibility(&removed);
    }
    if (b.size() - head - tail > 0) {
      QAccessibleTextInsertEvent inserted(edit, int(head), b.mid(head, b.size() - head - tail));
      QAccessible::updateAccessibility(&inserted);
    }
  }
  if (now.caret != before.caret) {
    QAccessibleTextCursorEvent moved(edit, now.caret);
    QAccessible::updateAccessibility(&moved);
  }
  const bool wasSelected = before.anchor != before.caret, isSelected = now.anchor != now.caret;
  if ((wasSelected || isSelected) && (now.anchor != before.anchor || now.caret != before.caret)) {
    QAccessibleTextSelectionEvent selected(edit, std::min(now.anchor, now.caret),
                                           std::max(now.anchor, now.caret));
    QAccessible::updateAccessibility(&selected);
  }
}

// A progress bar of Qt's that draws nothing, in a corner of the client area: Qt tells a
// screen reader its name, value and changes, while the window's own drawing stays the only
// thing on the screen.
class SilentProgress : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

void SetSurfaceProgress(int id, const std::string& status, int percentage) {
  Surface* s = Find(id);
  if (!s || !s->client) return;
  if (percentage < 0) {
    delete s->progress;
    s->progress = nullptr;
    return;
  }
  if (!s->progress) {
    s->progress = new SilentProgress(s->client);
    s->progress->setRange(0, 100);
    s->progress->setGeometry(0, 0, 1, 1);
    s->progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    s->progress->show();
  }
  const QString name = QString::fromStdString(status);
  if (s->progress->accessibleName() != name) s->progress->setAccessibleName(name);  // Qt tells each set
  s->progress->setValue(std::clamp(percentage, 0, 100));
  // The program is busy between its steps (an installer copying a file does not return to
  // its message loop): a screen reader that asks what it heard of is answered now, not when
  // the work is over. Input waits for the program, as it would anyway.
  if (QAccessible::isActive()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace win16::driver
