// A scratch user for a test: the home, the Windows directory that holds the settings, and
// the desktop's data and settings folders (the menu), all in folders of the test's own, so
// that nothing of the real user's is read or written. Used in the test's process (Enter) or
// given to a child process (Variables). The environment comes back after each test
// (restore_environment.cpp).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

struct ScratchUser {
  std::filesystem::path home, windows;
  std::filesystem::path data, config;  // empty: the desktop's defaults below the home

  // The converter's tests: the Windows directory in the home ("windows").
  static ScratchUser AtHome(const std::filesystem::path& home) { return {home, home / "windows", {}, {}}; }
  // The installer's tests: "home", "windows", "data" and "config" side by side in `root`.
  static ScratchUser In(const std::filesystem::path& root) {
    return {root / "home", root / "windows", root / "data", root / "config"};
  }

  std::map<std::string, std::string> Variables() const {
    std::map<std::string, std::string> set = {{"HOME", home.string()},
                                              {"WIN16_WINDOWS_DIR", windows.string()}};
    if (!data.empty()) set["XDG_DATA_HOME"] = data.string();
    if (!config.empty()) set["XDG_CONFIG_HOME"] = config.string();
    return set;
  }
  // This process becomes the user, its windows offscreen.
  void Enter() const {
    for (const auto& [name, value] : Variables()) setenv(name.c_str(), value.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
};
