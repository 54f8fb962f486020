// The private-profile service: settings kept in INI files.
//
// A file named without a directory lies in the Windows directory: WIN16_WINDOWS_DIR, else
// $XDG_CONFIG_HOME/pricemill, else ~/.config/pricemill. A name with a drive or a folder is
// a DOS path (dospath.h). Reading never fails: a missing file, section or key gives the
// default. A write never loses what the file held, even when two programs write at once or
// the machine stops in the middle: it takes a lock, removes what killed writers left,
// writes a complete new file beside the old one and renames it over, keeping the old
// file's mode (and its owner when run as root). Only plain files of at most a megabyte are
// settings files: a FIFO, a device or a larger file behind the name reads as no file, is
// never waited on and is never replaced, so memory stays bounded whatever the name holds.
// The INI syntax is that of ini_text.h.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

// Copies the value of `key` in `section` of `file` (or `defaultValue` when there is none)
// into `buffer`, cut to `size` - 1 characters and NUL-terminated; gives the number of
// characters copied. A null key lists the section's key names instead, each ending in a NUL
// and the list in a second one, and gives the number of characters copied without the last
// NUL; a list that does not fit holds the whole names that do and gives `size` - 2. A
// section that is not there lists none, and gives 0.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR file);

// Stores `value` under `key` in `section` of `file`, creating the file (and the Windows
// directory, where its parent folder exists), the section or the key as needed; gives TRUE
// when it was stored. A null value removes the key, a null key the whole section (TRUE
// also when they were not there; a file that is not there stays so). A value, key or
// section that would break the file's lines (a carriage return, line feed or NUL) is
// refused with FALSE and the file is left as it was.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

namespace win16 {

// The Windows directory, a host path.
std::string WindowsDirectory();

// The host path of a profile file name as the service resolves it.
std::string ProfilePath(LPCSTR file);

// Removes `keys` from `section` of `file` in one write, and the section itself when nothing
// is left in it: a writer killed at any moment leaves all of them or none. TRUE also when
// none was there.
BOOL RemoveProfileKeys(LPCSTR section, const std::vector<std::string>& keys, LPCSTR file);

// The lock `name` in the folder of the settings file `file` (made, where a write would make
// it), held while the object lives: one holder of the user's alone, whatever folder its
// program was started from. Where no lock can be had at all, nobody is kept out (better two
// programs than none).
class ProfileLock {
 public:
  ProfileLock(LPCSTR file, const char* name);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  // True when another holder has it.
  bool HeldElsewhere() const { return heldElsewhere_; }

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

}  // namespace win16
