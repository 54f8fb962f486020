// Removing an installation through the real installer, in the test's process: what the
// installer made goes, what the user made stays, and nothing happens without a Yes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/removal.h"
#include "platform/kernel/profile.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/subprocess.h"

namespace {

using namespace installer_test;

const std::string kCaption = "Remove Pricemill";

class Removal : public Installer {
 protected:
  // Runs `install COMMAND-LINE`, answering each box that opens with the next of `answers`
  // (IDYES, IDNO, IDOK; 0 is Esc), and keeps the boxes.
  int Remove(const std::string& commandLine, const std::vector<int>& answers) {
    std::vector<t::Step> steps;
    for (const int answer : answers) {
      steps.push_back(t::WaitFor([] { return t::OpenMessageBox() != nullptr; },
                                 [this, answer] {
                                   const win16::MessageBoxRecord* box = t::OpenMessageBox();
                                   boxes.push_back({box->caption, box->text, box->icon});
                                   if (answer == 0)
                                     t::PressKey(VK_ESCAPE);
                                   else if (answer == IDOK)
                                     t::PressKey(VK_RETURN);
                                   else
                                     t::ClickButton(GetDlgItem(box->box, answer));
                                 }));
    }
    return t::RunProgram(WinMain, ProgramResources, commandLine, std::move(steps));
  }
  // The menu files whose names are the group's.
  std::vector<std::string> MenuFiles() {
    std::vector<std::string> found;
    for (const char* folder :
         {"data/applications", "data/desktop-directories", "config/menus/applications-merged"})
      if (fs::exists(scratch / folder))
        for (const auto& e : fs::directory_iterator(scratch / folder))
          if (e.path().filename().string().rfind("pricemill-", 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
  }
  void Install() {
    ASSERT_EQ(Run({"c:\\prcmil"}), 0);
    ASSERT_EQ(MenuFiles().size(), 4u);
    boxes.clear();
  }
};

TEST_F(Removal, TakesBackWhatTheInstallerMadeAndLeavesWhatTheUserMade) {
  Install();
  // The converter's own keys, which stay.
  WritePrivateProfileString("directory location", "last_import", "c:\\quotes", "prcmil.ini");
  WritePrivateProfileString("defaults", "aol", "c:\\waol\\prices.txt", "prcmil.ini");
  EXPECT_EQ(Remove("--uninstall", {IDYES, IDOK}), 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, kCaption);
  EXPECT_EQ(boxes[0].text, "Remove Pricemill from c:\\prcmil?");
  EXPECT_EQ(boxes[1].text, "Pricemill has been removed.");
  EXPECT_FALSE(fs::exists(Home("prcmil"))) << "the folder, empty, went too";
  EXPECT_EQ(MenuFiles(), std::vector<std::string>{});
  EXPECT_EQ(Settings(),
            "[directory location]\nlast_import=c:\\quotes\n[defaults]\naol=c:\\waol\\prices.txt\n");

  // Again, with the user's files in the folder: they stay, and so does the folder.
  boxes.clear();
  Install();
  scratch.Write("home/prcmil/prices.csv", "\"IBM\",100.500,\"1/15/96\",\"   \"\r\n");
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 0) << "--yes asks nothing";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Pricemill has been removed.\nc:\\prcmil stays: it holds files of yours.");
  for (const char* file : {"readme.txt", "prcmil.hlp", "prcmil.exe"})
    EXPECT_FALSE(fs::exists(Home("prcmil") / file)) << file;
  EXPECT_TRUE(fs::exists(Home("prcmil/prices.csv")));
  EXPECT_EQ(Settings(),
            "[directory location]\nlast_import=c:\\quotes\n[defaults]\naol=c:\\waol\\prices.txt\n");

  // Nothing recorded any more: nothing to remove.
  boxes.clear();
  EXPECT_EQ(Remove("--uninstall", {IDOK}), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "There is no installation of Pricemill to remove.");
  EXPECT_TRUE(fs::exists(Home("prcmil/prices.csv")));
}

TEST_F(Removal, NoOrEscChangesNothing) {
  Install();
  const std::string settings = Settings();
  for (const int answer : {IDNO, 0}) {
    EXPECT_EQ(Remove("--uninstall", {answer}), 1);
    EXPECT_EQ(boxes.back().text, "Remove Pricemill from c:\\prcmil?");
    EXPECT_EQ(ReadFileBytes(Home("prcmil/prcmil.exe")), kProgram);
    EXPECT_EQ(MenuFiles().size(), 4u);
    EXPECT_EQ(Settings(), settings);
  }
  EXPECT_EQ(boxes.size(), 2u) << "no box after the answer";
}

// A link where a file was installed is left, and named; what it points at is untouched; the
// user's own menu file of the group's name stays; no recorded folder, or a relative one, is
// nothing to remove.
TEST_F(Removal, LeavesLinksAndTheUsersMenuFilesAndNamesWhatRemains) {
  Install();
  const fs::path precious = scratch.Write("precious.exe", "the user's own program");
  fs::remove(Home("prcmil/prcmil.exe"));
  fs::create_symlink(precious, Home("prcmil/prcmil.exe"));
  const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n";
  scratch.Write("data/applications/pricemill-pricemill--mine.desktop", own);
  EXPECT_EQ(Remove("--uninstall", {IDYES, IDOK}), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(
      boxes[1].text,
      "Pricemill has been removed, except for:\nc:\\prcmil\\prcmil.exe (not a plain file: left as it is)\n"
      "c:\\prcmil stays: it holds files of yours.");
  EXPECT_EQ(ReadFileBytes(precious), "the user's own program");
  EXPECT_TRUE(fs::is_symlink(Home("prcmil/prcmil.exe")));
  EXPECT_FALSE(fs::exists(Home("prcmil/readme.txt")));
  EXPECT_EQ(MenuFiles(), std::vector<std::string>{"pricemill-pricemill--mine.desktop"});

  for (const char* base : {"prcmil", "\\prcmil", "c:prcmil", ""}) {
    boxes.clear();
    scratch.Write("windows/prcmil.ini", std::string("[directory location]\nbase=") + base + "\n");
    EXPECT_EQ(Remove("--uninstall", {IDOK}), 0) << base;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There is no installation of Pricemill to remove.") << base;
  }
}

// Without a display: --yes removes and says so on standard error, with the status; without
// it the installer says it would have to ask, and removes nothing.
TEST_F(Removal, WithoutADisplay) {
  Install();
  const std::map<std::string, std::string> env = {{"HOME", (scratch / "home").string()},
                                                  {"WIN16_WINDOWS_DIR", (scratch / "windows").string()},
                                                  {"XDG_DATA_HOME", (scratch / "data").string()},
                                                  {"XDG_CONFIG_HOME", (scratch / "config").string()}};
  const ProcessResult asked = RunProcess(INSTALL, {"--uninstall"}, env);
  EXPECT_EQ(asked.exitStatus, 1);
  EXPECT_EQ(asked.err,
            "Pricemill Installation: no display; removing Pricemill asks first (give --yes to remove it "
            "without asking)\n");
  EXPECT_TRUE(fs::exists(Home("prcmil/prcmil.exe")));
  const ProcessResult removed = RunProcess(INSTALL, {"--uninstall", "--yes"}, env);
  EXPECT_EQ(removed.exitStatus, 0) << removed.err;
  EXPECT_EQ(removed.err, "Remove Pricemill: Pricemill has been removed.\n");
  EXPECT_FALSE(fs::exists(Home("prcmil")));
  EXPECT_EQ(MenuFiles(), std::vector<std::string>{});
  const ProcessResult again = RunProcess(INSTALL, {"--yes", "--uninstall"}, env);
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_EQ(again.err, "Remove Pricemill: There is no installation of Pricemill to remove.\n");
  const ProcessResult help = RunProcess(INSTALL, {"--help"}, env);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("--uninstall"), std::string::npos);
  EXPECT_NE(help.out.find("--yes"), std::string::npos);
  const ProcessResult wrong = RunProcess(INSTALL, {"--remove"}, env);
  EXPECT_EQ(wrong.exitStatus, 2);
  EXPECT_EQ(wrong.err, "install: --remove: no such option (see install --help)\n");
}

}  // namespace
