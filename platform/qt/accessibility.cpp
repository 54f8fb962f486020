// What a screen reader is told of the layer's windows, through Qt's accessibility (on Linux
// the desktop's accessibility bus). Edits, buttons, statics and menus are Qt's own widgets
// and speak for themselves, named as the layer names them (frames.cpp); the frames and their
// client areas are plain widgets, which Qt would show as fillers. A frame is told as what
// the layer's window is: the main window a frame, a dialog a dialog, a message box an alert
// with its text; a client area as the panel that holds the controls.
#include <QAccessible>
#include <QAccessibleWidget>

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

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (widget->objectName() == kFrameName) return new FrameAccessible(widget);
  if (widget->objectName() == kClientName) return new QAccessibleWidget(widget, QAccessible::Pane);
  return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

}  // namespace win16::driver
