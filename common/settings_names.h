// The settings file that the converter and the installer share: its name, sections and keys.
//
// The file is named without a directory, so the private-profile service keeps it in the
// Windows directory, where both programs find it without knowing where the other lives.
// Every value is a text; directories are stored without a trailing backslash.
#pragma once

inline constexpr const char* kSettingsFile = "prcmil.ini";

// Where the converter was installed (written by the installer, read by its removal), and the
// folder last chosen with Browse.
inline constexpr const char* kSectionDirectoryLocation = "directory location";
inline constexpr const char* kKeyBase = "base";               // the installed folder
inline constexpr const char* kKeyHelp = "help";               // folder of prcmil.hlp
inline constexpr const char* kKeyLastImport = "last_import";  // folder of the last Browse choice

// The last source file of each format, offered the next time its conversion dialog opens.
inline constexpr const char* kSectionDefaults = "defaults";
inline constexpr const char* kKeyAol = "aol";
inline constexpr const char* kKeyCompuServe = "compuserve";
inline constexpr const char* kKeyDowJones = "dowjones";
// The form the window's conversions write: "csv", "gnucash", "ledger" or "beancount"
// (absent or unknown: csv).
inline constexpr const char* kKeyForm = "form";
