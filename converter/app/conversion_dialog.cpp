// The conversion dialog (kConversionDialog) and the Open dialog it runs for Browse.
#include "converter/app/conversion_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "converter/app/program.h"
#include "converter/app/resources.h"
#include "platform/commdlg/commdlg.h"
#include "platform/help/help.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

engine::CalendarDate DialogDate;

namespace {

// The dialog's buffers, each as large as the program has always had it: what a path, a date
// or a folder may hold here, the terminating NUL included.
constexpr size_t kBrowsedPathCapacity = 68;    // the file chosen with Browse
constexpr size_t kBrowsedTitleCapacity = 12;   // its name alone: eight, a dot and three
constexpr size_t kProposedPathCapacity = 125;  // the path the settings propose
constexpr size_t kConvertedPathCapacity = 50;  // the path converted: 49 characters at most
constexpr size_t kDateTextCapacity = 12;       // the date field as read on each change
constexpr size_t kBrowseFolderCapacity = 199;  // the folder Browse starts in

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

void Tell(HWND dialog, const char* text) { MessageBox(dialog, text, ProgramName, MB_OK); }

void OnInitDialog(HWND dialog) {
  CenterDialog(dialog, MainWindow, 0);
  DialogDate = engine::GetToday();
  ShowDate(dialog, DialogDate);
  char path[kProposedPathCapacity];
  GetPrivateProfileString(kSectionDefaults, Type().settingsKey, Type().defaultSourcePath, path, sizeof path,
                          kSettingsFile);
  SetWindowText(dialog, Type().dialogCaption);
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
  engine::FoldYear(DialogDate.year);
  // The path becomes the next proposal for its format whatever the conversion's outcome.
  WritePrivateProfileString(kSectionDefaults, Type().settingsKey, path, kSettingsFile);
  const std::optional<std::string> output = Type().convert(path, DialogDate);
  if (output) {
    const std::string text = "Saved converted file as " + *output;
    Tell(dialog, text.c_str());
  } else {
    Tell(dialog, "File either does not exist or conversion failed");
  }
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
  char path[256];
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
