// What an installation of Pricemill is, for the installer that makes it and the removal
// that takes it back: the files it copies, the manifest that records them, its menu group
// and items, the folder it may be made in, and the lock that keeps two of them apart.
//
// The manifest, "pricemill.manifest" in the installation folder, is a text file:
//   folder-created=yes                 (or no: the folder was there before the installation)
//   file=readme.txt 1834 <sha-256>     (one line a file: name, size, content hash in hex)
// The removal deletes a file only while it is still what was installed, and only a name
// of kFiles: the manifest never adds names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace installation {

// The files an installation copies from the installer's folder, in the order it copies them.
inline constexpr const char* kFiles[] = {"readme.txt", "prcmil.hlp", "prcmil.exe"};
inline constexpr const char* kManifest = "pricemill.manifest";

// The menu group and its items, as Program Manager is asked for them.
inline constexpr const char* kGroup = "Pricemill";
inline constexpr const char* kProgramItem = "Pricemill 1.6";
inline constexpr const char* kReadMeItem = "Read Me";

// The lock of the installer and of its removal, one per user, beside the settings file.
inline constexpr const char* kLock = "install.lock";

// Whether `folder` can be an installation folder as the settings record it: a drive, a
// colon and a backslash first ("c:\prcmil", or a drive root "c:\"), no control character.
bool IsInstallationFolder(const std::string& folder);

struct InstalledFile {
  std::string name;
  std::uint64_t size = 0;
  std::string digest;  // SHA-256 of the contents, in lower-case hex
};

struct Manifest {
  bool createdFolder = false;
  std::vector<InstalledFile> files;
  const InstalledFile* Find(const std::string& name) const;
};

// The size and digest of the plain file `dosPath`; false when it is no plain file or cannot
// be read.
bool DescribeFile(const std::string& dosPath, InstalledFile& file);

// The manifest's text, and its reading: false for a text that is no manifest. A line of a
// name that is not one of kFiles is left out.
std::string ManifestText(const Manifest& manifest);
bool ParseManifest(const std::string& text, Manifest& manifest);

// The manifest of the installation in `folder` (a DOS path): false when there is none, or
// it is no plain file, or it cannot be read whole.
bool ReadManifest(const std::string& folder, Manifest& manifest);
// Writes it whole, or not at all.
bool WriteManifest(const std::string& folder, const Manifest& manifest);

}  // namespace installation
