// Removing an installation; see removal.h.
#include "installer/removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "installer/program.h"
#include "installer/program_group.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

namespace {

const char* const kInstalledFiles[] = {"readme.txt", "prcmil.hlp", "prcmil.exe"};
constexpr const char* kCaption = "Remove Pricemill";

bool IsDriveRoot(const std::string& folder) { return folder.size() == 3; }

// Removes the name `file` of the folder when it is a plain file; else says why it stays.
void RemoveFile(const std::string& folder, const char* file, RemovalReport& report) {
  const std::string dos = win16::JoinDosPath(folder, file);
  std::string host;
  const win16::PathLookup found = win16::ResolveDosPath(dos, host);
  if (found == win16::PathLookup::Missing) return;  // already gone
  struct stat st;
  if (found != win16::PathLookup::Found || lstat(host.c_str(), &st) != 0) {
    report.remains.push_back(dos + " (it could not be told apart from another name)");
  } else if (!S_ISREG(st.st_mode)) {
    report.remains.push_back(dos + " (not a plain file: left as it is)");
  } else if (unlink(host.c_str()) != 0) {
    report.remains.push_back(dos + " (it could not be removed)");
  }
}

void RemoveFolder(const std::string& folder, RemovalReport& report) {
  if (IsDriveRoot(folder)) return;  // a drive is never removed
  std::string host;
  if (win16::ResolveDosPath(folder, host) != win16::PathLookup::Found) return;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (rmdir(host.c_str()) == 0) return;
  if (errno == ENOTEMPTY || errno == EEXIST)
    report.folderKept = true;
  else
    report.remains.push_back(folder + " (the empty folder could not be removed)");
}

void ForgetInstallation(RemovalReport& report) {
  bool ok = WritePrivateProfileString(kSectionDirectoryLocation, kKeyBase, nullptr, kSettingsFile) &&
            WritePrivateProfileString(kSectionDirectoryLocation, kKeyHelp, nullptr, kSettingsFile);
  char names[1024];  // room for any name the section holds: 0 means none at all
  if (ok && GetPrivateProfileString(kSectionDirectoryLocation, nullptr, "", names, sizeof names,
                                    kSettingsFile) == 0)
    ok = WritePrivateProfileString(kSectionDirectoryLocation, nullptr, nullptr, kSettingsFile);
  if (!ok)
    report.remains.push_back("the installation's folder in the settings file " +
                             win16::HostToDosPath(win16::ProfilePath(kSettingsFile)));
}

}  // namespace

std::string RecordedInstallation() {
  char folder[256];
  GetPrivateProfileString(kSectionDirectoryLocation, kKeyBase, "", folder, sizeof folder, kSettingsFile);
  const std::string text = folder;
  if (text.size() < 3 || !win16::IsAsciiLetter(text[0]) || text[1] != ':' || text[2] != '\\') return {};
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return {};
  return text;
}

RemovalReport RemoveInstallation(HINSTANCE instance, const std::string& folder) {
  RemovalReport report;
  if (!RegisterDdeClientClass(instance) || !DeleteProgramManagerGroup(instance))
    report.remains.push_back("the menu group \"Pricemill\" (Program Manager did not remove it)");
  for (const char* file : kInstalledFiles) RemoveFile(folder, file, report);
  RemoveFolder(folder, report);
  ForgetInstallation(report);
  return report;
}

std::string RemovalMessage(const std::string& folder, const RemovalReport& report) {
  std::string text;
  if (report.remains.empty()) {
    text = "Pricemill has been removed.";
  } else {
    text = "Pricemill has been removed, except for:";
    for (const std::string& what : report.remains) text += "\n" + what;
  }
  if (report.folderKept) text += "\n" + folder + " stays: it holds files of yours.";
  return text;
}

int RunRemoval(HWND window, bool ask) {
  const std::string folder = RecordedInstallation();
  if (folder.empty()) {
    MessageBox(window, "There is no installation of Pricemill to remove.", kCaption, MB_OK);
    return 0;
  }
  if (ask) {
    const std::string question = "Remove Pricemill from " + folder + "?";
    if (MessageBox(window, question.c_str(), kCaption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return 1;
  }
  const RemovalReport report = RemoveInstallation(Install.instance, folder);
  MessageBox(window, RemovalMessage(folder, report).c_str(), kCaption,
             report.remains.empty() ? MB_OK : MB_ICONEXCLAMATION);
  return report.remains.empty() ? 0 : 1;
}
