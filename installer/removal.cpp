// Removing an installation; see removal.h.
#include "installer/removal.h"

#include <cstring>

#include "installer/installation.h"
#include "installer/program.h"
#include "installer/program_group.h"
#include "platform/kernel/disk.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/shell/shell.h"

namespace {

constexpr const char* kCaption = "Remove Pricemill";

// A key of the installation's record, read whole: `tooLong` when it holds more than any
// path can, so that it is never cut into the name of another folder.
std::string RecordedKey(const char* key, bool& tooLong) {
  char value[win16::kPathCapacity + 1];
  GetPrivateProfileString(kSectionDirectoryLocation, key, "", value, sizeof value, kSettingsFile);
  tooLong = tooLong || std::strlen(value) >= win16::kPathCapacity;
  return value;
}

// What the file `name` of the installation should be to be removed: what the manifest says
// was installed, or, for a folder without one, the very file this installer ships.
bool Expected(const std::string& name, const installation::Manifest* manifest,
              installation::InstalledFile& file) {
  if (manifest) {
    const installation::InstalledFile* installed = manifest->Find(name);
    if (installed) file = *installed;
    return installed != nullptr;
  }
  std::string own = win16::ModuleFileName();
  own.erase(own.find_last_of('\\') + 1);
  return installation::DescribeFile(own + name, file);
}

// Removes the file `name` of the folder while it is what was installed; else says why it stays.
void RemoveFile(const std::string& folder, const std::string& name, const installation::Manifest* manifest,
                RemovalReport& report) {
  const std::string dos = win16::JoinDosPath(folder, name);
  const win16::DosEntryStatus entry = win16::DosGetEntry(dos.c_str());
  if (entry.kind == win16::DosEntry::Missing) return;  // already gone
  installation::InstalledFile expected, now;
  if (entry.kind == win16::DosEntry::Unknown) {
    report.remains.push_back(dos + " (it could not be told apart from another name)");
  } else if (entry.kind != win16::DosEntry::File) {
    report.remains.push_back(dos + " (not a plain file: left as it is)");
  } else if (!Expected(name, manifest, expected) || !installation::DescribeFile(dos, now) ||
             now.size != expected.size || now.digest != expected.digest) {
    report.remains.push_back(dos + (manifest ? " (changed since it was installed: left as it is)"
                                             : " (not the file this installer installs: left as it is)"));
  } else if (!win16::DosDeleteFile(dos.c_str())) {
    report.remains.push_back(dos + " (it could not be removed)");
  }
}

// The files, the manifest and the folder, each only where it is what the installation made.
void RemoveFiles(const std::string& folder, RemovalReport& report) {
  const win16::DosEntryStatus entry = win16::DosGetEntry(folder.c_str());
  if (entry.kind == win16::DosEntry::Missing) return;
  if (entry.kind != win16::DosEntry::Folder) {
    // A link is never followed out of the installation's folder, nor anything else taken.
    report.remains.push_back(folder + " (not a folder of its own: nothing in it was removed)");
    return;
  }
  installation::Manifest manifest;
  const bool recorded = installation::ReadManifest(folder, manifest);
  for (const char* file : installation::kFiles)
    RemoveFile(folder, file, recorded ? &manifest : nullptr, report);
  // Only a folder the installation made goes, never a drive's root or the home, and only
  // empty. The manifest goes just before it: a removal killed between the two leaves the
  // empty folder, which nothing then says the installation made.
  const bool folderGoes = recorded && manifest.createdFolder && !win16::DosIsDriveRootOrHome(folder.c_str());
  if (recorded) win16::DosDeleteFile(win16::JoinDosPath(folder, installation::kManifest).c_str());
  if (!folderGoes) return;
  bool notEmpty = false;
  if (win16::DosRemoveDirectory(folder.c_str(), &notEmpty)) return;
  if (notEmpty)
    report.folderKept = true;
  else
    report.remains.push_back(folder + " (the empty folder could not be removed)");
}

// The record goes last, in one write, so that a removal killed before it can be run again.
void ForgetInstallation(RemovalReport& report) {
  if (!win16::RemoveProfileKeys(kSectionDirectoryLocation, {kKeyBase, kKeyHelp}, kSettingsFile))
    report.remains.push_back("the installation's folder in the settings file " +
                             win16::HostToDosPath(win16::ProfilePath(kSettingsFile)));
}

}  // namespace

RecordedRemoval RecordedInstallation() {
  RecordedRemoval recorded;
  const std::string base = RecordedKey(kKeyBase, recorded.tooLong);
  const std::string help = RecordedKey(kKeyHelp, recorded.tooLong);
  recorded.folder = installation::IsInstallationFolder(base)   ? base
                    : installation::IsInstallationFolder(help) ? help  // what a killed removal left
                                                               : std::string();
  recorded.group = win16::ProgramManagerHasGroup(installation::kGroup);
  return recorded;
}

RemovalReport RemoveInstallation(HINSTANCE instance, const std::string& folder) {
  RemovalReport report;
  if (!RegisterDdeClientClass(instance) || !DeleteProgramManagerGroup(instance))
    report.remains.push_back("the menu group \"Pricemill\" (Program Manager did not remove it)");
  if (!folder.empty()) RemoveFiles(folder, report);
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

int RunRemoval(HWND window, bool ask, bool installerRuns) {
  // Never beside an installation: it would take away what is being installed.
  if (installerRuns) {
    MessageBox(window, "An installation of Pricemill is running; remove Pricemill when it is done.", kCaption,
               MB_ICONEXCLAMATION);
    return 1;
  }
  const RecordedRemoval recorded = RecordedInstallation();
  if (recorded.tooLong) {
    MessageBox(window,
               "The settings file records an installation folder too long to be read whole; nothing was "
               "removed.",
               kCaption, MB_ICONEXCLAMATION);
    return 1;
  }
  if (recorded.folder.empty() && !recorded.group) {
    MessageBox(window, "There is no installation of Pricemill to remove.", kCaption, MB_OK);
    return 0;
  }
  if (ask) {
    const std::string question = recorded.folder.empty() ? std::string("Remove what is left of Pricemill?")
                                                         : "Remove Pricemill from " + recorded.folder + "?";
    if (MessageBox(window, question.c_str(), kCaption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return 1;
  }
  const RemovalReport report = RemoveInstallation(Install.instance, recorded.folder);
  MessageBox(window, RemovalMessage(recorded.folder, report).c_str(), kCaption,
             report.remains.empty() ? MB_OK : MB_ICONEXCLAMATION);
  return report.remains.empty() ? 0 : 1;
}
