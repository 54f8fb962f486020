// The display driver's dialogs of Qt's own: the Open dialog, shown modeless and waited for
// in the layer's loop, and the help viewer.
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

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
  if (!Start(nullptr, nullptr)) return 0;
  const int id = nextFileDialog++;
  auto* dialog =
      new QFileDialog(nullptr, QString::fromStdString(spec.title), QString::fromStdString(spec.directory));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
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

bool ShowHelp(const std::string& hostPath, const std::string& anchor) {
  if (!Start(nullptr, nullptr)) return false;
  if (!helpViewer) {
    helpViewer = new QTextBrowser;
    helpViewer->setOpenExternalLinks(false);
    helpViewer->resize(560, 480);
  }
  helpViewer->setSource(QUrl::fromLocalFile(QString::fromStdString(hostPath)));
  helpViewer->setWindowTitle(helpViewer->documentTitle().isEmpty() ? QStringLiteral("Help")
                                                                   : helpViewer->documentTitle());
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

}  // namespace win16::driver
