// The main window's procedure: the menu commands, Help, About and closing.
#include "converter/app/main_window.h"

#include "converter/app/conversion_dialog.h"
#include "converter/app/program.h"
#include "converter/app/resources.h"
#include "platform/help/help.h"
#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"

namespace {

// The Options menu shows the form the window's conversions write.
void ShowChosenForm(HWND hwnd) {
  // A form's command is kCommandFormCsv plus the form's value, so the enum's order and the command
  // numbers must stay in step: a form of value 2 gives 1500 + 2 = 1502, kCommandFormLedger.
  const int chosen = kCommandFormCsv + int(ChosenOutputForm());
  // The loop visits the whole range, so the form chosen before loses its check mark when the new
  // one gets it.
  for (int command = kCommandFormCsv; command <= kCommandFormBeancount; ++command)
    CheckMenuItem(GetMenu(hwnd), UINT(command),
                  MF_BYCOMMAND | (command == chosen ? MF_CHECKED : MF_UNCHECKED));
}

// Prepares what later commands rely on: HelpFilePath joins onto HelpDirectory, and
// BrowseForSourceFile leaves the record's size and buffer limits as InitOpenFileRecord set them.
void OnCreate(HWND hwnd) {
  ProgramCursor = LoadCursor(ProgramInstance, ProgramName);
  FindHelpDirectory(HelpDirectory);
  InitOpenFileRecord(hwnd);
  ShowChosenForm(hwnd);
}

void OnFormCommand(HWND hwnd, int command) {
  const engine::OutputForm form = engine::OutputForm(command - kCommandFormCsv);
  // The setting is the only place the choice is kept. It is written first because ShowChosenForm
  // reads it back, so the menu shows what the next conversion will use.
  WritePrivateProfileString(kSectionDefaults, kKeyForm, engine::InfoOf(form).name, kSettingsFile);
  ShowChosenForm(hwnd);
}

void OnPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  // Nothing is drawn, but the BeginPaint and EndPaint pair validates the window; without it
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &paint);
  SetBkMode(dc, TRANSPARENT);
  EndPaint(hwnd, &paint);
}

void OnClose(HWND hwnd) {
  char path[win16::kPathCapacity];
  HelpFilePath(path);
  // The help viewer is told to quit while hwnd is still a valid window.
  WinHelp(hwnd, path, HELP_QUIT, 0);
  DestroyWindow(hwnd);
  // WNDPROC does not handle WM_DESTROY, so each way out posts the quit message itself.
  PostQuitMessage(0);
}

// Help, Contents: only when the help file is there to open.
void OnHelpContents(HWND hwnd) {
  char path[win16::kPathCapacity];
  HelpFilePath(path);
  // Opening the file is only a test that it exists, so the handle is closed before the viewer
  // starts.
  const HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return;
  _lclose(file);
  WinHelp(hwnd, path, HELP_INDEX, 0);
}

void OnConversionCommand(HWND hwnd, engine::ConversionType type) {
  // Must be set before RunDialog, because the dialog picks its caption, proposed path and
  // converter from it.
  CurrentConversionType = type;
  RunDialog(ProgramInstance, hwnd, MAKEINTRESOURCE(kConversionDialog), FILEPMPTMSGPROC);
}

LRESULT OnCommand(HWND hwnd, WPARAM command, LPARAM lParam) {
  // The whole of wParam is the command number, so menu items and accelerators with the same number
  // land in the same case.
  switch (command) {
    case kCommandAmericaOnline:
      OnConversionCommand(hwnd, engine::kAmericaOnline);
      return 0;
    case kCommandCompuServe:
      OnConversionCommand(hwnd, engine::kCompuServe);
      return 0;
    case kCommandDowJones:
      OnConversionCommand(hwnd, engine::kDowJones);
      return 0;
    case kCommandFormCsv:
    case kCommandFormGnuCash:
    case kCommandFormLedger:
    case kCommandFormBeancount:
      OnFormCommand(hwnd, int(command));
      return 0;
    case kCommandExit:  // unlike closing the window, no request to the help viewer
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    case kCommandHelpContents:
      OnHelpContents(hwnd);
      return 0;
    case kCommandAbout:
      RunDialog(ProgramInstance, hwnd, MAKEINTRESOURCE(kAboutDialog), ABOUTMSGPROC);
      return 0;
  }
  return DefWindowProc(hwnd, WM_COMMAND, command, lParam);
}

}  // namespace

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(hwnd);
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      return 0;
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    case WM_CLOSE:
      OnClose(hwnd);
      return 0;
    case WM_COMMAND:
      return OnCommand(hwnd, wParam, lParam);
    case WM_MOUSEMOVE:
      // Set again on each move, with the cursor that OnCreate loaded.
      SetCursor(ProgramCursor);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

BOOL ABOUTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    CenterDialog(dialog, MainWindow, 0);
    return TRUE;
  }
  return EndOnOkOrCancel(dialog, message, wParam);
}
