// The installer run through the real program and layer, offscreen, in the test's process:
// a scratch home, settings folder and menu folders, a distribution folder of small files,
// and a user who answers the welcome, the destination dialog and every message box.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installer/dialogs.h"
#include "installer/program.h"
#include "installer/resources.h"
#include "platform/kernel/disk.h"
#include "platform/kernel/module.h"
#include "platform/kernel/testing.h"
#include "platform/shell/shell.h"
#include "platform/shell/testing.h"
#include "platform/testing/testing.h"
#include "platform/user/resource_table.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"

namespace installer_test {

namespace t = win16::testing;
namespace fs = std::filesystem;

inline const std::string kReadme = "Pricemill read me\r\n";
inline const std::string kHelp(6000, 'h');  // two chunks and a bit
inline const std::string kProgram(12000, 'p');
inline const std::string kDone = "Installation complete";
inline const std::string kPathnameRefused = "Please enter entire path, including drive specification";
inline const std::string kByIcon =
    "Installation completed successfully!  You can start Pricemill by double clicking on its icon.";

struct Box {
  std::string caption, text;
  UINT icon;
};

// What the user does in one destination dialog; an empty one is Exit.
using Answer = std::function<void(HWND dialog)>;

// The destination given as a program sets it, typed key by key, or pasted over the proposal.
inline Answer SetTo(const std::string& text) {
  return [text](HWND dialog) {
    SetDlgItemText(dialog, kDirectoryField, text.c_str());
    t::PressKey(VK_RETURN);
  };
}
// The destination dialog's field once the input given so far has reached it, read with room
// to spare.
inline std::string FieldText(HWND dialog) {
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  char text[4 * kDestinationLimit];
  GetDlgItemText(dialog, kDirectoryField, text, sizeof text);
  return text;
}
// Types (or pastes) `text` over the proposal, which is selected, and presses Return;
// `seen` takes what the field then holds.
inline Answer TypeIn(const std::string& text, std::string* seen = nullptr) {
  return [text, seen](HWND dialog) {
    t::TypeText(text);
    if (seen) *seen = FieldText(dialog);
    t::PressKey(VK_RETURN);
  };
}
inline Answer PasteIn(const std::string& text, std::string* seen = nullptr) {
  return [text, seen](HWND dialog) {
    t::SetClipboard(text);
    t::PressKey('V', 22);
    if (seen) *seen = FieldText(dialog);
    t::PressKey(VK_RETURN);
  };
}

class Installer : public ::testing::Test {
 public:
  Installer() {
    ScratchUser::In(scratch.path()).Enter();
    fs::create_directories(scratch / "home");
    scratch.Write("dist/readme.txt", kReadme);
    scratch.Write("dist/prcmil.hlp", kHelp);
    scratch.Write("dist/prcmil.exe", kProgram);
    fs::permissions(scratch / "dist/prcmil.exe", fs::perms(0755));
    win16::OverrideModuleFileName((scratch / "dist/install").string());
  }
  ~Installer() override {
    win16::StopProgramManager();
    win16::OverrideModuleFileName("");
    win16::OverrideDriveFreeSpace('C', -1);
    unsetenv("WIN16_WINDOWS_DIR");
  }

  // Runs the installer: Enter on the welcome, then each answer in turn in the destination
  // dialog (an empty one: Exit), every message box answered and recorded.
  int Run(const std::vector<Answer>& answers) {
    std::vector<t::Step> steps;
    steps.push_back(
        t::WaitFor([] { return t::ActiveTitle() == "Welcome!"; }, [] { t::PressKey(VK_RETURN); }));
    for (const Answer& answer : answers) {
      steps.push_back(t::WaitFor([] { return t::ActiveTitle() == "Installation Directory"; },
                                 [this, answer] {
                                   const HWND dialog = GetActiveWindow();
                                   fieldWhenOpened.push_back(t::TextOf(GetDlgItem(dialog, kDirectoryField)));
                                   if (!answer) {
                                     t::PressKey(VK_ESCAPE);
                                     return;
                                   }
                                   answer(dialog);
                                 }));
      if (!answer) break;
      steps.push_back(t::WaitFor([] { return t::OpenMessageBox() != nullptr; },
                                 [this] {
                                   const win16::MessageBoxRecord* box = t::OpenMessageBox();
                                   boxes.push_back({box->caption, box->text, box->icon});
                                   captureWhenBoxed.push_back(GetCapture() != nullptr);
                                   t::PressKey(VK_RETURN);
                                 }));
    }
    return t::RunProgram(WinMain, ProgramResources, "", std::move(steps));
  }
  // The same with each destination set in the field (nullptr: Exit).
  int Run(const std::vector<const char*>& destinations) {
    std::vector<Answer> answers;
    for (const char* typed : destinations) answers.push_back(typed ? SetTo(typed) : Answer());
    return Run(answers);
  }
  std::string Settings() { return ReadFileBytes(scratch / "windows/prcmil.ini"); }
  fs::path Home(const std::string& name) { return scratch / "home" / name; }
  fs::path ProgramEntry() { return scratch / "data/applications/pricemill-pricemill--pricemill-1.6.desktop"; }
  // A key's value in a menu entry, as written.
  static std::string EntryValue(const fs::path& file, const std::string& key) {
    return desktop_entry::RawValue(ReadFileBytes(file), key);
  }

  ScratchDir scratch;
  std::vector<Box> boxes;
  std::vector<std::string> fieldWhenOpened;
  std::vector<bool> captureWhenBoxed;
};

// Another program of the user's that holds the installer's lock beside the settings in
// `windows` (made when missing) for as long as the object lives: a process of its own that
// holds nothing else.
class InstallerLockHolder {
 public:
  explicit InstallerLockHolder(const fs::path& windows) {
    fs::create_directories(windows);
    const std::string lock = (windows / "install.lock").string();
    int ready[2];
    if (pipe(ready) != 0) return;
    holder_ = fork();
    if (holder_ == 0) {
      const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
      const bool held = fd >= 0 && flock(fd, LOCK_EX) == 0;
      (void)!write(ready[1], held ? "y" : "n", 1);
      pause();
      _exit(0);
    }
    char answer = 0;
    held_ = holder_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]), close(ready[1]);
  }
  ~InstallerLockHolder() {
    if (holder_ <= 0) return;
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
  }
  InstallerLockHolder(const InstallerLockHolder&) = delete;
  InstallerLockHolder& operator=(const InstallerLockHolder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t holder_ = -1;
  bool held_ = false;
};

}  // namespace installer_test
