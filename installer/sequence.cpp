// The installation sequence; see sequence.h. Each attempt: the destination dialog, the
// checks (a drive given, not the installer's own folder, room for the files), the folder made
// current or created, the three copies, the settings, the program group, the completion
// message. A failed step says why and goes back to the dialog with the hourglass down.
#include "installer/sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "installer/copier.h"
#include "installer/dialogs.h"
#include "installer/gauge.h"
#include "installer/installation.h"
#include "installer/program.h"
#include "installer/program_group.h"
#include "platform/kernel/disk.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

namespace {

HCURSOR previousCursor;  // what the hourglass replaced while it is up

void HourglassUp(HWND window) {
  SetCapture(window);
  previousCursor = SetCursor(Install.waitCursor);
}

void HourglassDown() {
  SetCursor(previousCursor);
  ReleaseCapture();
}

// A failed step: the hourglass down, the message, and back to the dialog.
void Refuse(HWND window, const char* text, const char* caption, UINT icon) {
  HourglassDown();
  MessageBox(window, text, caption, MB_OK | icon);
}

// The three files' sizes added up, or 0 when one cannot be measured.
std::int64_t TotalSize(const std::string& sourceDir) {
  std::int64_t total = 0;
  for (const char* file : installation::kFiles) {
    const win16::DosEntryStatus entry = win16::DosGetEntry((sourceDir + file).c_str());
    if (entry.kind != win16::DosEntry::File) return 0;
    total += std::int64_t(entry.size);
  }
  return total;
}

// Whether the destination is the installer's own folder under another spelling: another
// drive letter, "..", a link, or letter case on the host.
bool SameFolder(const std::string& a, const std::string& b) {
  return win16::DosSameEntry(a.c_str(), b.c_str());
}

// The destination as DOS reads it: blanks around it dropped, and each folder name's
// trailing blanks and dots, which DOS does not keep in a name ("c:\prcmil " is c:\prcmil),
// so that the folder made, copied into, recorded and started from is one and the same.
// Separators become single backslashes; a drive root keeps its one ("c:\"). Empty when a
// folder name is nothing but blanks and dots.
std::string Normalised(const std::string& typed) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string text = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  std::string out = text.substr(0, 2);  // the drive, checked by the caller
  std::string name;
  const auto flush = [&](bool& ok) {
    if (name.empty()) return;
    if (name != "." && name != "..") {
      while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
      if (name.empty()) ok = false;
    }
    out += '\\';
    out += name;
    name.clear();
  };
  bool ok = true;
  for (size_t i = 2; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\' || text[i] == '/')
      flush(ok);
    else
      name += text[i];
  }
  if (!ok) return {};
  if (out.size() == 2) out += '\\';
  return out;
}

// The checks on what was typed, and its folder made current or created: the folder to
// install into (a drive root keeps its backslash: "c:\"), or an empty text after the
// failure's message. `created` tells whether the folder was made here.
std::string PrepareDestination(HWND window, const std::string& typed, const std::string& sourceDir,
                               bool& created) {
  const char* const pathname = "Please enter entire path, including drive specification";
  // What the field cannot hold was not typed there; it is refused whole rather than cut.
  if (typed.size() > size_t(kDestinationLimit)) {
    char text[96];
    std::snprintf(text, sizeof text, "Please enter a path of at most %d characters", kDestinationLimit);
    Refuse(window, text, "Pathname error", 0);
    return {};
  }
  // A drive letter and its colon come first; anything else would be a folder relative to
  // wherever the installer happens to run.
  std::string destination = Normalised(typed);
  if (!installation::IsInstallationFolder(destination)) {
    Refuse(window, pathname, "Pathname error", 0);
    return {};
  }
  destination = win16::AsciiLowered(destination);  // the installer's texts are lower-cased

  const std::string withSlash = win16::JoinDosPath(destination, "");
  if (win16::AsciiLowered(sourceDir) == withSlash || SameFolder(sourceDir, withSlash)) {
    Refuse(window, "Please specify a directory other than the directory you are installing from",
           "Bad destination", 0);
    return {};
  }

  // Free space, as DOS 36h gives it; the product in 64 bits, since a modern disk's would not
  // fit 32. A letter that names no drive here has no figure at all.
  const char drive = destination[0];
  DWORD clusters = 0;
  WORD sectors = 0, bytes = 0;
  if (!win16::DosDiskFreeSpace(drive - 'a' + 1, clusters, sectors, bytes)) {
    char text[96];
    std::snprintf(text, sizeof text, "There is no drive %c: to install Pricemill on.", drive);
    Refuse(window, text, "Drive error", MB_ICONEXCLAMATION);
    return {};
  }
  // The files themselves must fit, not only the period's 75 KB: a copy that ran out of room
  // half way would leave the user with nothing new.
  const std::uint64_t freeKb = (std::uint64_t(clusters) * sectors * bytes) >> 10;
  const std::uint64_t neededKb =
      std::max<std::uint64_t>(75, (std::uint64_t(TotalSize(sourceDir)) + 1023) / 1024);
  if (freeKb < neededKb) {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "%lld Kb are required to install Pricemill.  There is only %lld Kb available on your %c drive.  "
        "Please free disk space before continuing.",
        (long long)neededKb, (long long)freeKb, drive);
    Refuse(window, text, "Not Enough Available Hard Disk Space", MB_ICONEXCLAMATION);
    return {};
  }
  created = false;
  if (!win16::DosChangeDirectory(destination.c_str())) {
    created = win16::DosMakeDirectory(destination.c_str());
    if (!created) {
      Refuse(window, ("Could not create the directory " + destination).c_str(), "Create Directory Error",
             MB_ICONEXCLAMATION);
      return {};
    }
  }
  return destination;
}

// The manifest of what was copied into `installDir`: each file as it now is there, and
// whether the folder was made by this installation or an earlier one of it. False after
// saying that it could not be written.
bool WriteInstallationManifest(HWND window, const std::string& installDir, bool created) {
  installation::Manifest manifest, earlier;
  manifest.createdFolder =
      created || (installation::ReadManifest(installDir, earlier) && earlier.createdFolder);
  bool ok = true;
  for (const char* file : installation::kFiles) {
    installation::InstalledFile described;
    described.name = file;
    ok = ok && installation::DescribeFile(win16::JoinDosPath(installDir, file), described);
    manifest.files.push_back(described);
  }
  if (ok && installation::WriteManifest(installDir, manifest)) return true;
  const std::string path = win16::JoinDosPath(installDir, installation::kManifest);
  Refuse(window, ("Could not write the record of the installed files " + path).c_str(), "Write error",
         MB_ICONEXCLAMATION);
  return false;
}

// The folder recorded for the converter, or false after saying that it could not be.
bool RecordInstallation(HWND window, const std::string& installDir) {
  if (WritePrivateProfileString(kSectionDirectoryLocation, kKeyBase, installDir.c_str(), kSettingsFile) &&
      WritePrivateProfileString(kSectionDirectoryLocation, kKeyHelp, installDir.c_str(), kSettingsFile))
    return true;
  const std::string settings = win16::HostToDosPath(win16::ProfilePath(kSettingsFile));
  Refuse(window, ("Could not record the installation in the settings file " + settings).c_str(),
         "Settings error", MB_ICONEXCLAMATION);
  return false;
}

// One attempt after the dialog; true when the installation completed. The gauge is the
// program's, so that its ring is drawn once whatever the number of attempts.
bool Attempt(HWND window, const std::string& typed, GaugeLayout& gauge) {
  CopyContext copy;
  copy.sourceDir = win16::ModuleFileName();  // whole, and in its real case
  copy.sourceDir.erase(copy.sourceDir.find_last_of('\\') + 1);
  HourglassUp(window);
  MeasureGauge(window, gauge);
  const std::int64_t total = TotalSize(copy.sourceDir);
  copy.totalBytes = total > 0x7fffffff ? 0 : LONG(total);
  DrawProgress(window, gauge, 0, "Installation Starting", "");
  bool created = false;
  const std::string installDir = PrepareDestination(window, typed, copy.sourceDir, created);
  if (installDir.empty()) return false;
  // A folder made here is recorded as such at once: an attempt whose copy then fails, and is
  // made again into the folder that is now there, still made it.
  if (created) installation::WriteManifest(installDir, installation::Manifest{true, {}});

  copy.targetDir = win16::JoinDosPath(installDir, "");
  const CopyProgress progress = [window, &gauge](INT16 percentage, const char* line1, const char* line2) {
    DrawProgress(window, gauge, percentage, line1, line2);
  };
  for (const char* file : installation::kFiles) {
    if (!CopyInstallFile(window, copy, file, progress)) {
      HourglassDown();
      return false;
    }
  }
  if (!WriteInstallationManifest(window, installDir, created)) return false;
  if (!RecordInstallation(window, installDir)) return false;

  DrawProgress(window, gauge, GroupPercentage(copy), "Creating \"Pricemill\" group and items", "");
  const bool groupCreated = RegisterDdeClientClass(Install.instance) &&
                            CreateProgramManagerGroup(Install.instance, installDir.c_str());
  DrawProgress(window, gauge, 100, "", "");
  HourglassDown();
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);

  std::string text;
  if (groupCreated) {
    text = "Installation completed successfully!  You can start Pricemill by double clicking on its icon.";
  } else {
    text = "Installation completed successfully!  You can start Pricemill by running: \"" +
           win16::JoinDosPath(installDir, "prcmil.exe") + "\".";
  }
  MessageBox(window, text.c_str(), "Installation complete", MB_OK);
  return true;
}

}  // namespace

void RunInstallation(HWND window) {
  GaugeLayout gauge;
  RunDialog(Install.instance, window, "welcome", WELCOMEMSGPROC);
  for (std::string typed; AskForDestination(window, typed);)
    if (Attempt(window, typed, gauge)) break;
}
