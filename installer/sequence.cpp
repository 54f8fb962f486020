// The installation sequence; see sequence.h. Each attempt: the destination dialog, the
// checks (a drive given, not the installer's own folder, 75 KB free), the folder made
// current or created, the three copies, the settings, the program group, the completion
// message. A failed step says why and goes back to the dialog with the hourglass down.
#include "installer/sequence.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "installer/copier.h"
#include "installer/dialogs.h"
#include "installer/gauge.h"
#include "installer/program.h"
#include "installer/program_group.h"
#include "platform/kernel/disk.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"

namespace {

const char* const kFiles[] = {"readme.txt", "prcmil.hlp", "prcmil.exe"};

// Lower-cases the letters A to Z only, as the installer's texts are lower-cased (a text, or
// a whole buffer: what follows its NUL does not matter).
template <class Text>
void LowerCase(Text& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

int RunDialog(HWND owner, const char* name, DLGPROC procedure) {
  FARPROC instance = MakeProcInstance(reinterpret_cast<FARPROC>(procedure), Install.instance);
  const int result = DialogBox(Install.instance, name, owner, reinterpret_cast<DLGPROC>(instance));
  FreeProcInstance(instance);
  return result;
}

void HourglassUp(HWND window) {
  SetCapture(window);
  Install.previousCursor = SetCursor(Install.waitCursor);
}

void HourglassDown() {
  SetCursor(Install.previousCursor);
  ReleaseCapture();
}

// A failed step: the hourglass down, the message, and back to the dialog.
void Refuse(HWND window, const char* text, const char* caption, UINT icon) {
  HourglassDown();
  MessageBox(window, text, caption, MB_OK | icon);
}

void MeasureGauge(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  Install.gauge.clientRect = client;
  HDC dc = GetDC(window);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(window, dc);
  Install.gauge.lineHeight = INT16(tm.tmHeight + tm.tmExternalLeading);
  Install.gauge.charWidth = INT16(tm.tmAveCharWidth);
}

// The three files' sizes added up, or 0 when one cannot be measured.
LONG TotalSize() {
  std::int64_t total = 0;
  for (const char* file : kFiles) {
    std::string host;
    struct stat st;
    if (win16::ResolveDosPath(Install.copy.sourceDir + file, host) != win16::PathLookup::Found ||
        stat(host.c_str(), &st) != 0)
      return 0;
    total += st.st_size;
  }
  return total > 0x7fffffff ? 0 : LONG(total);
}

// Whether the destination is the installer's own folder under another spelling: another
// drive letter, "..", a link, or letter case on the host.
bool SameFolder(const std::string& a, const std::string& b) {
  std::string hostA, hostB;
  struct stat sa, sb;
  return win16::ResolveDosPath(a, hostA) == win16::PathLookup::Found &&
         win16::ResolveDosPath(b, hostB) == win16::PathLookup::Found && stat(hostA.c_str(), &sa) == 0 &&
         stat(hostB.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Steps 8 to 13 of an attempt: the destination checked and normalised, and its folder made
// current or created. False after the failure's message.
bool PrepareDestination(HWND window) {
  char* destination = Install.destination;
  if (!std::strchr(destination, ':')) {
    Refuse(window, "Please enter entire path, including drive specification", "Pathname error", 0);
    return false;
  }
  size_t length = std::strlen(destination);
  if (length == 0 || destination[length - 1] != '\\') destination[length++] = '\\', destination[length] = '\0';
  if (Install.copy.sourceDir == destination || SameFolder(Install.copy.sourceDir, destination)) {
    Refuse(window, "Please specify a directory other than the directory you are installing from", "Bad destination", 0);
    return false;
  }
  if (length > 3) destination[--length] = '\0';

  // Free space, as DOS 36h gives it; the product in 64 bits, since a modern disk's would not
  // fit 32. A letter that names no drive here has no figure at all.
  const char drive = destination[0];
  DWORD clusters = 0;
  WORD sectors = 0, bytes = 0;
  if (!win16::DosDiskFreeSpace(drive - 96, clusters, sectors, bytes)) {
    char text[96];
    std::snprintf(text, sizeof text, "There is no drive %c: to install Pricemill on.", drive);
    Refuse(window, text, "Drive error", MB_ICONEXCLAMATION);
    return false;
  }
  const std::uint64_t freeKb = (std::uint64_t(clusters) * sectors * bytes) >> 10;
  if (freeKb < 75) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%ld Kb are required to install Pricemill.  There is only %ld Kb available on your %c drive.  "
                  "Please free disk space before continuing.",
                  75L, long(freeKb), drive);
    Refuse(window, text, "Not Enough Available Hard Disk Space", MB_ICONEXCLAMATION);
    return false;
  }
  if (!win16::DosChangeDirectory(destination) && !win16::DosMakeDirectory(destination)) {
    char text[128];
    std::snprintf(text, sizeof text, "Could not create the directory %s", destination);
    Refuse(window, text, "Create Directory Error", MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// One attempt after the dialog; true when the installation completed.
bool Attempt(HWND window) {
  std::string source = win16::ModuleFileName();  // whole: a cut path would copy the wrong files
  source.erase(source.find_last_of('\\') + 1);
  LowerCase(source);
  Install.copy.sourceDir = source;
  LowerCase(Install.destination);
  HourglassUp(window);
  MeasureGauge(window);
  Install.copy.bytesCopied = 0;
  Install.copy.totalBytes = TotalSize();
  DrawProgress(window, 0, "Installation Starting", "");
  if (!PrepareDestination(window)) return false;

  std::snprintf(Install.installDir, sizeof Install.installDir, "%s", Install.destination);
  Install.copy.targetDir = JoinDosPath(Install.installDir, "");
  for (const char* file : kFiles) {
    if (!CopyInstallFile(window, file)) {
      HourglassDown();
      return false;
    }
  }
  WritePrivateProfileString(kSectionDirectoryLocation, kKeyBase, Install.installDir, kSettingsFile);
  WritePrivateProfileString(kSectionDirectoryLocation, kKeyHelp, Install.installDir, kSettingsFile);

  DrawProgress(window, GroupPercentage(Install.copy.bytesCopied), "Creating \"Pricemill\" group and items", "");
  Install.groupCreated = RegisterDdeClientClass(Install.instance) &&
                         CreateProgramManagerGroup(Install.instance, Install.installDir);
  DrawProgress(window, 100, "", "");
  HourglassDown();
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);

  std::string text;
  if (Install.groupCreated) {
    text = "Installation completed successfully!  You can start Pricemill by double clicking on its icon.";
  } else {
    text = "Installation completed successfully!  You can start Pricemill by running: \"" +
           JoinDosPath(Install.installDir, "prcmil.exe") + "\".";
  }
  MessageBox(window, text.c_str(), "Installation complete", MB_OK);
  return true;
}

}  // namespace

void RunInstallation(HWND window) {
  KillTimer(window, 1);
  RunDialog(window, "welcome", WELCOMEMSGPROC);
  for (;;) {
    if (RunDialog(window, "directory", DIRECTORYMSGPROC) == 0) break;
    if (Attempt(window)) break;
  }
  PostMessage(window, WM_CLOSE, 0, 0);
}
