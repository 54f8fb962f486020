// The Open dialog; see commdlg.h.
#include "platform/commdlg/commdlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/kernel/text.h"
#include "platform/qt/driver.h"
#include "platform/user/layer.h"

namespace win16 {
namespace {

// Runs the driver's file dialog and turns the host path it gives into the record's DOS path, file
// title and offsets. GetOpenFileName keeps control until there is an outcome and pumps messages
// meanwhile, so the dialog's handle, title and folder sit in these shared variables, where
// OpenDialogShown and AnswerOpenDialog can reach them from inside that loop. The title and folder
// keep their last values after the dialog closes; the handle goes back to 0.
DWORD lastError = 0;
int openDialog = 0;
std::string openTitle, openFolder;

// "Text (*.TXT)" with "*.txt" becomes "Text (*.txt)": the pattern of the pair counts, and
// "*.*" means every file, as on the platform.
std::vector<std::string> Filters(LPCSTR list) {
  std::vector<std::string> filters;
  if (!list) return filters;
  while (*list) {
    std::string description = list;
    list += description.size() + 1;
    std::string pattern = *list ? list : "*";
    list += std::strlen(list) + 1;
    if (const size_t paren = description.find(" ("); paren != std::string::npos) description.erase(paren);
    if (pattern == "*.*") pattern = "*";
    filters.push_back(description + " (" + pattern + ")");
  }
  return filters;
}

void CopyCut(const std::string& text, LPSTR buffer, DWORD size) { win16::CopyCut(text, buffer, size); }

}  // namespace

bool OpenDialogShown(std::string* title, std::string* folder) {
  if (title) *title = openTitle;
  if (folder) *folder = openFolder;
  return openDialog != 0;
}

void AnswerOpenDialog(const std::string& hostPath) {
  // Only hands the answer to the driver; the loop in GetOpenFileName learns of it through
  // FileDialogOutcome.
  if (openDialog) driver::AnswerFileDialog(openDialog, hostPath);
}

}  // namespace win16

using namespace win16;

DWORD CommDlgExtendedError() { return lastError; }

BOOL GetOpenFileName(OPENFILENAME* record) {
  lastError = 0;
  if (!record || !record->lpstrFile || !StartDisplay()) return FALSE;
  driver::FileDialogSpec spec;
  spec.title = record->lpstrTitle ? record->lpstrTitle : "Open";
  std::string folder;
  if (record->lpstrInitialDir) ResolveDosPath(record->lpstrInitialDir, folder);
  spec.directory = folder;
  spec.filters = Filters(record->lpstrFilter);
  // The record counts filters from 1 and the spec from 0: 3 becomes 2, and 0, no choice, takes the
  // first filter.
  spec.filterIndex = record->nFilterIndex ? int(record->nFilterIndex) - 1 : 0;
  spec.mustExist = record->Flags & OFN_FILEMUSTEXIST;
  const int dialog = driver::OpenFileDialog(spec);
  if (!dialog) return FALSE;
  openDialog = dialog;
  openTitle = spec.title, openFolder = folder;
  HWND owner = record->hwndOwner;
  // Remembered so that an owner the program had disabled itself is not enabled on the way out.
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);

  // Modal, in the layer's own loop, so that the program's posted messages go on.
  std::string chosen;
  // 0 is a dialog still open and 1 a chosen file; any other value ends the loop without a choice.
  int outcome = 0;
  while ((outcome = driver::FileDialogOutcome(dialog, chosen)) == 0) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PeekMessage has taken the quit out of the queue, so it is posted again for the program's
        // own loop to see.
        PostQuitMessage(int(msg.wParam));
        outcome = -1;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    WaitIdle();  // nothing queued: wait as GetMessage does; the test driver may answer here
  }
  driver::CloseFileDialog(dialog);
  openDialog = 0;
  if (ownerEnabled) EnableWindow(owner, TRUE);
  if (owner) SetActiveWindow(owner);
  if (outcome != 1) return FALSE;

  const std::string dos = HostToDosPath(chosen);
  // The 1 is for the ending NUL. The test comes before any write, so a refused path leaves the
  // record's buffers and offsets as they were.
  if (dos.size() + 1 > record->nMaxFile) {
    lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  CopyCut(dos, record->lpstrFile, record->nMaxFile);
  const size_t slash = dos.find_last_of('\\');
  const std::string title = slash == std::string::npos ? dos : dos.substr(slash + 1);
  CopyCut(title, record->lpstrFileTitle, record->nMaxFileTitle);
  // In C:\DOCS\A.TXT the last backslash is at 7, so the name begins at 8; the dot is at 1 in
  // A.TXT, so the extension begins at 8 + 1 + 1 = 10. Without a dot the extension's offset is 0.
  record->nFileOffset = WORD(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = title.find_last_of('.');
  record->nFileExtension = WORD(dot == std::string::npos ? 0 : record->nFileOffset + dot + 1);
  return TRUE;
}
