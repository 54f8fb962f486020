// What a screen reader is told of the layer's windows, through Qt's accessibility (on Linux
// the desktop's accessibility bus). Edits, buttons, statics and menus are Qt's own widgets
// and speak for themselves, named as the layer names them (frames.cpp); the frames and their
// client areas are plain widgets, which Qt would show as fillers. A frame is told as what
// the layer's window is: the main window a frame, a dialog a dialog, a message box an alert
// with its text; a client area as the panel that holds the controls.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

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
