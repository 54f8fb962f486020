#include "converter/app/program.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

char ProgramName[20];
HINSTANCE ProgramInstance;
HWND MainWindow;
char HelpDirectory[win16::kPathCapacity];
engine::ConversionType CurrentConversionType;
HCURSOR ProgramCursor;
HACCEL Accelerators;

// The help file in the help folder, joined as every DOS path is: a drive root keeps its one
// backslash (c:\prcmil.hlp).
void HelpFilePath(char (&path)[win16::kPathCapacity]) {
  win16::CopyCut(win16::JoinDosPath(HelpDirectory, "prcmil.hlp"), path, sizeof path);
}

namespace {

constexpr const char* kDocumentsHelpFolder = "c:\\finance";

bool IsPlainFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasHelpFile(const std::string& dosFolder) {
  std::string host;
  return win16::ResolveDosPath(win16::JoinDosPath(dosFolder, "prcmil.hlp"), host) ==
             win16::PathLookup::Found &&
         IsPlainFile(host);
}

// The folder of the help file that came with the program, in DOS form, or nothing: a
// package puts the program in P/bin and its help file in P/share/pricemill; the build tree
// and the installer's distribution folder keep the help file beside the program.
std::string InstalledHelpFolder(size_t capacity) {
  const std::string program = win16::ModuleHostPath();
  if (program.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  for (const std::filesystem::path& candidate : {folder.parent_path() / "share" / "pricemill", folder}) {
    if (!IsPlainFile((candidate / "prcmil.hlp").string())) continue;
    const std::string dos = win16::HostToDosPath(candidate.string());
    if (dos.size() < capacity) return dos;  // a folder the converter cannot hold whole is none
  }
  return {};
}

}  // namespace

void FindHelpDirectory(char (&directory)[win16::kPathCapacity]) {
  GetPrivateProfileString(kSectionDirectoryLocation, kKeyHelp, "", directory, sizeof directory,
                          kSettingsFile);
  if (directory[0]) return;
  std::string folder = kDocumentsHelpFolder;
  if (!HasHelpFile(folder)) {
    const std::string installed = InstalledHelpFolder(sizeof directory);
    if (!installed.empty()) folder = installed;
  }
  win16::CopyCut(folder, directory, sizeof directory);
}
