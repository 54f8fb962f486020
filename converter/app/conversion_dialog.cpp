// The conversion dialog (kConversionDialog) and the Open dialog it runs for Browse.
#include "converter/app/conversion_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "converter/app/command_line.h"
#include "converter/app/program.h"
#include "converter/app/resources.h"
#include "platform/commdlg/commdlg.h"
#include "platform/help/help.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

engine::CalendarDate DialogDate;

namespace {

// The dialog's buffers, the terminating NUL included. Whatever holds a path or a folder has
// the layer's one capacity for a path; the path converted is read with one byte more, so
// that a path too long for it shows as such and is never cut into some other file's name.
constexpr size_t kBrowsedPathCapacity = win16::kPathCapacity;        // the file chosen with Browse
constexpr size_t kBrowsedTitleCapacity = 256;                        // its name alone
constexpr size_t kProposedPathCapacity = win16::kPathCapacity;       // the path the settings propose
constexpr size_t kConvertedPathCapacity = win16::kPathCapacity + 1;  // the path converted
constexpr size_t kDateTextCapacity = 12;                             // the date field as read on each change
constexpr size_t kBrowseFolderCapacity = win16::kPathCapacity;       // the folder Browse starts in

OPENFILENAME openRecord;  // kept for the whole run; each Browse sets what it needs
char fileName[kBrowsedPathCapacity];
char fileTitle[kBrowsedTitleCapacity];
const char kFilters[] = "Text (*.TXT)\0*.txt\0All (*.*)\0*.*\0";

const engine::ConversionTypeInfo& Type() {
  const engine::ConversionTypeInfo* info = engine::FindConversionType(CurrentConversionType);
  return info ? *info : engine::ConversionTypes[0];
}

void ShowDate(HWND dialog, const engine::CalendarDate& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%d/%d/%d", date.month, date.day, date.year);
  SetDlgItemText(dialog, kDateField, text);
}

void Tell(HWND dialog, const std::string& text) { MessageBox(dialog, text.c_str(), ProgramName, MB_OK); }

// When the price file states a date of its own that is not the one typed, asks which to
// take: Yes the file's, No the one typed. False for Cancel, which goes back to the dialog.
bool AgreeOnDate(HWND dialog, const char* path, engine::CalendarDate& date) {
  if (!Type().statedDate) return true;
  const std::optional<engine::CalendarDate> stated = Type().statedDate(path);
  if (!stated || *stated == date) return true;
  char question[96];
  std::snprintf(question, sizeof question, "The price file is dated %d/%d/%02d. Convert it with that date?",
                stated->month, stated->day, stated->year % 100);
  switch (MessageBox(dialog, question, ProgramName, MB_YESNOCANCEL)) {
    case IDYES:
      date = *stated;
      return true;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void OnInitDialog(HWND dialog) {
  CenterDialog(dialog, MainWindow, 0);
  DialogDate = engine::GetToday();
  ShowDate(dialog, DialogDate);
  char path[kProposedPathCapacity];
  GetPrivateProfileString(kSectionDefaults, Type().settingsKey, Type().defaultSourcePath, path, sizeof path,
                          kSettingsFile);
  SetWindowText(dialog, Type().dialogCaption);
  // No path longer than any path can be is typed or pasted.
  SendDlgItemMessage(dialog, kPathField, EM_LIMITTEXT, win16::kPathCapacity - 1, 0);
  SetDlgItemText(dialog, kPathField, path);
  SendDlgItemMessage(dialog, kPathField, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  SetFocus(GetDlgItem(dialog, kDateField));
}

void OnConvert(HWND dialog) {
  char date[11];
  GetDlgItemText(dialog, kDateField, date, sizeof date);
  if (!engine::ParseDate(date, DialogDate)) {
    Tell(dialog, "Please enter a valid date");
    return;
  }
  char path[kConvertedPathCapacity];
  GetDlgItemText(dialog, kPathField, path, sizeof path);
  for (size_t n = std::strlen(path);
       n > 0 && (path[n - 1] == ' ' || path[n - 1] == '\t' || path[n - 1] == '\n'); --n)
    path[n - 1] = '\0';
  if (std::strlen(path) >= win16::kPathCapacity) {
    Tell(dialog, PathTooLongText(path));
    EndDialog(dialog, 1);
    return;
  }
  // The path becomes the next proposal for its format whatever the conversion's outcome:
  // the whole path, so that it names the same file from wherever the window is started.
  const std::string remembered = path[0] ? win16::AbsoluteDosPath(path) : std::string();
  if (remembered.size() < win16::kPathCapacity)
    WritePrivateProfileString(kSectionDefaults, Type().settingsKey, remembered.c_str(), kSettingsFile);
  if (!AgreeOnDate(dialog, path, DialogDate)) return;
  // The form the Options menu chose, beside the source (GnuCash's with its defaults).
  engine::ConversionOutput to;
  to.style.form = ChosenOutputForm();
  const engine::ConversionResult output = Type().convert(path, DialogDate, to);
  if (output)
    Tell(dialog, "Saved converted file as " + *output);
  else
    Tell(dialog, ConversionFailureText(output.file, output.failure));
  EndDialog(dialog, 1);
}

void OnBrowse(HWND dialog) {
  fileName[0] = '\0';
  fileTitle[0] = '\0';
  if (BrowseForSourceFile(GetParent(dialog), fileName, fileTitle, CurrentConversionType)) {
    for (char* p = fileName; *p; ++p) *p = win16::AsciiLower(*p);
    SetDlgItemText(dialog, kPathField, fileName);
    SendDlgItemMessage(dialog, kPathField, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  }
  SetActiveWindow(dialog);
  SetFocus(GetDlgItem(dialog, kPathField));
}

void OnHelp() {
  char path[win16::kPathCapacity];
  HelpFilePath(path);
  WinHelp(MainWindow, path, HELP_KEY, reinterpret_cast<std::uintptr_t>(Type().helpKeyword));
}

}  // namespace

void OnDateFieldUpdate(HWND dialog, int fieldId, engine::CalendarDate& current) {
  const engine::CalendarDate kept = current;
  char text[kDateTextCapacity];
  GetDlgItemText(dialog, fieldId, text, sizeof text);
  const char* sign = std::strpbrk(text, "+=-");
  if (sign) {
    // A step starts from the current date, never from the digits around the sign.
    if (*sign == '-')
      engine::PreviousDay(current.month, current.day, current.year, current.month, current.day, current.year);
    else
      engine::NextDay(current.month, current.day, current.year, current.month, current.day, current.year);
    ShowDate(dialog, current);  // comes back here, as typed text that parses to the same date
    SendDlgItemMessage(dialog, fieldId, EM_SETSEL, 0, MAKELPARAM(0, 10));
    return;
  }
  if (!engine::ParseDate(text, current)) current = kept;
}

int BrowseForSourceFile(HWND owner, char* name, char* title, engine::ConversionType type) {
  const engine::ConversionTypeInfo* info = engine::FindConversionType(type);
  char folder[kBrowseFolderCapacity];
  GetPrivateProfileString(kSectionDirectoryLocation, kKeyLastImport, "c:", folder, sizeof folder,
                          kSettingsFile);
  openRecord.hwndOwner = owner;
  openRecord.lpstrFile = name;
  openRecord.lpstrFileTitle = title;
  openRecord.lpstrInitialDir = folder;
  openRecord.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  openRecord.lpstrFilter = kFilters;
  openRecord.lpstrTitle = info ? info->browseTitle : nullptr;
  if (!GetOpenFileName(&openRecord)) return 0;
  // The folder: the full path up to the backslash in front of the file's name.
  std::string chosen = name;
  const size_t slash = chosen.find_last_of('\\');
  if (slash != std::string::npos) chosen.erase(slash);
  WritePrivateProfileString(kSectionDirectoryLocation, kKeyLastImport, chosen.c_str(), kSettingsFile);
  return 1;
}

engine::OutputForm ChosenOutputForm() {
  char name[16];
  GetPrivateProfileString(kSectionDefaults, kKeyForm, "csv", name, sizeof name, kSettingsFile);
  const engine::OutputFormInfo* form = engine::FindOutputForm(name);
  return form ? form->form : engine::OutputForm::Csv;
}

void InitOpenFileRecord(HWND owner) {
  openRecord = OPENFILENAME{};
  openRecord.lStructSize = sizeof openRecord;
  openRecord.hwndOwner = owner;
  openRecord.nFilterIndex = 1;
  openRecord.nMaxFile = sizeof fileName;
  openRecord.nMaxFileTitle = sizeof fileTitle;
}

BOOL FILEPMPTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog);
      return TRUE;
    case WM_CLOSE:
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kDateField:
          if (HIWORD(DWORD(lParam)) == EN_UPDATE) OnDateFieldUpdate(dialog, kDateField, DialogDate);
          break;
        case IDOK:
          OnConvert(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 0);
          break;
        case kBrowseButton:
          OnBrowse(dialog);
          break;
        case kHelpButton:
          OnHelp();
          break;
      }
      return TRUE;
  }
  return FALSE;
}
