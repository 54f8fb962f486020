// The Open dialog (GetOpenFileName) and its record, as the programs use them.
//
// The dialog is Qt's own file dialog, started in the record's initial folder (a DOS path)
// with its title, filters and flags; the chosen file comes back in DOS form, under C: when
// it lies in the home directory and under Z: otherwise, within the record's capacities.
#pragma once

#include <string>

#include "platform/user/windows.h"

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and pattern, each NUL-ended, then a NUL
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // from 1
  LPSTR lpstrFile;     // the chosen file's full path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // its name and extension
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

inline constexpr DWORD OFN_READONLY = 0x0001, OFN_HIDEREADONLY = 0x0004, OFN_PATHMUSTEXIST = 0x0800,
                       OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Runs the Open dialog modally over the record's owner; TRUE when a file was chosen. A
// choice whose path does not fit lpstrFile gives FALSE, as the platform's dialog does, with
// CommDlgExtendedError FNERR_BUFFERTOOSMALL.
BOOL GetOpenFileName(OPENFILENAME* record);
DWORD CommDlgExtendedError();

namespace win16 {

// For the test driver: whether an Open dialog is open, its title and folder, and answering
// it with a host path ("" cancels).
bool OpenDialogShown(std::string* title = nullptr, std::string* folder = nullptr);
void AnswerOpenDialog(const std::string& hostPath);

}  // namespace win16
