// The display driver's dialogs of Qt's own: the Open dialog, shown modeless and waited for
// in the layer's loop, and the help viewer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <string>

#include "platform/qt/driver_internal.h"

namespace win16::driver {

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
  if (!Start(nullptr, nullptr, nullptr)) return 0;
  const int id = nextFileDialog++;
  auto* dialog =
      new QFileDialog(nullptr, QString::fromStdString(spec.title), QString::fromStdString(spec.directory));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // It only chooses: no rename, delete or new folder, as the platform's Open dialog.
  dialog->setOption(QFileDialog::ReadOnly);
  dialog->setFileMode(spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const std::string& f : spec.filters) filters << QString::fromStdString(f);
  dialog->setNameFilters(filters);
  if (spec.filterIndex >= 0 && spec.filterIndex < filters.size())
    dialog->selectNameFilter(filters[spec.filterIndex]);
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

namespace {

// The largest page or picture the viewer reads (the layer's kLargestHelpFile).
constexpr qint64 kLargestHelpResource = qint64(4) << 20;

// The bytes of a plain file of at most kLargestHelpResource, or nothing: a FIFO is never
// waited on, a device or a huge file never read.
QByteArray ReadBoundedPlainFile(const QString& path) {
  const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray bytes;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestHelpResource;
  char chunk[65536];
  while (ok) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, n);
    ok = bytes.size() <= kLargestHelpResource;
  }
  close(fd);
  return ok ? bytes : QByteArray();
}

// The viewer: what the help file names (its pictures, another page) is read only from plain
// files in the help file's own folder, within the bound.
class HelpBrowser : public QTextBrowser {
 public:
  QString folder;  // the help file's folder, its real path

  // What is refused is given as empty, never as nothing: for nothing, the document would
  // read the file itself, without any bound.
  QVariant loadResource(int type, const QUrl& name) override {
    const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
    QByteArray bytes;
    if (url.isLocalFile()) {
      const QFileInfo file(url.toLocalFile());
      if (file.absoluteDir().canonicalPath() == folder) bytes = ReadBoundedPlainFile(file.absoluteFilePath());
    }
    if (type == QTextDocument::HtmlResource) return QString::fromUtf8(bytes);
    return bytes;
  }
};

}  // namespace

bool ShowHelp(const std::string& hostPath, const std::string& html, const std::string& anchor) {
  if (!Start(nullptr, nullptr, nullptr)) return false;
  if (!helpViewer) {
    // The viewer lies in a window of its own, which a screen reader reads as a frame named
    // by the topic's title (Qt tells a text browser on its own as a label).
    auto* window = new QWidget;
    window->setObjectName(kHelpName);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    helpViewer = new HelpBrowser;
    helpViewer->setOpenExternalLinks(false);
    layout->addWidget(helpViewer);
    window->setFocusProxy(helpViewer);
    window->resize(560, 480);
  }
  QWidget* window = helpViewer->window();
  const QFileInfo file(QString::fromStdString(hostPath));
  static_cast<HelpBrowser*>(helpViewer.data())->folder = file.absoluteDir().canonicalPath();
  helpViewer->document()->setBaseUrl(QUrl::fromLocalFile(file.absoluteDir().absolutePath() + "/"));
  helpViewer->setHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
  const QString title =
      helpViewer->documentTitle().isEmpty() ? QStringLiteral("Help") : helpViewer->documentTitle();
  window->setWindowTitle(title);
  helpViewer->setAccessibleName(title);
  if (!anchor.empty()) helpViewer->scrollToAnchor(QString::fromStdString(anchor));
  // The topic asked for comes to the front, above the dialog that asked for it.
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

void CloseHelp() {
  if (helpViewer) {
    QWidget* window = helpViewer->window();
    window->close();
    window->deleteLater();
    helpViewer = nullptr;
  }
}

bool HelpShown() { return helpViewer && helpViewer->window()->isVisible(); }

}  // namespace win16::driver
