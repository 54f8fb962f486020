// Removing an installation through the real installer, in the test's process: what the
// installer made goes, what the user made stays, and nothing happens without a Yes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "installer/installation.h"
#include "installer/removal.h"
#include "installer/testing.h"
#include "platform/kernel/profile.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/scratch_user.h"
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
  const std::map<std::string, std::string> env = ScratchUser::In(scratch.path()).Variables();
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
}

// The installer's shell front: its questions answered alone, and a wrong option one line on
// standard error with the usage error's status, before anything is looked at or made.
TEST_F(Removal, TheCommandLineAnswersItsQuestionsAndRefusesAWrongOption) {
  Install();
  const std::map<std::string, std::string> env = ScratchUser::In(scratch.path()).Variables();
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;  // out: how the answer starts
  } cases[] = {
      {{"--help"}, 0, "Usage: install [--uninstall [--yes]]\n", ""},
      {{"-h"}, 0, "Usage: install [--uninstall [--yes]]\n", ""},
      {{"--version"}, 0, "install (Pricemill) 1.6\n", ""},
      {{"-V"}, 0, "install (Pricemill) 1.6\n", ""},
      {{"--remove"}, 2, "", "install: --remove: no such option (see install --help)\n"},
      {{"--uninstall", "--uninstall"}, 2, "", "install: --uninstall: given twice; give each option once\n"},
      {{"--uninstall=yes"}, 2, "", "install: --uninstall=yes: the option takes no value\n"},
      {{"--yes"}, 2, "", "install: --yes: it goes with --uninstall: install --uninstall --yes\n"},
      {{"--uninstall", "--help"}, 2, "", "install: --help: ask it alone: install --help\n"},
      {{"c:\\prcmil"},
       2,
       "",
       "install: c:\\prcmil: the installer asks where to install; it takes no folder\n"},
  };
  const std::string settings = ReadFileBytes(scratch / "windows/prcmil.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProcessResult result = RunProcess(INSTALL, c.arguments, env);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(fs::exists(Home("prcmil/prcmil.exe")));
  EXPECT_EQ(ReadFileBytes(scratch / "windows/prcmil.ini"), settings);
}

// Wherever the settings' record points (a hand-edited or stale one), only the installer's
// own files go, and only while they are what it installed: the user's files stay, and so do
// the home, a drive root, a folder it did not make and whatever a link points at.
TEST_F(Removal, TakesOnlyWhatItInstalledWhereverTheRecordPoints) {
  scratch.Write("home/proj/readme.txt", "my notes");
  scratch.Write("home/proj/prcmil.exe", "my own program");
  scratch.Write("home/readme.txt", "the home's read me");
  scratch.Write("home/prcmil.hlp", "the home's help");
  scratch.Write("elsewhere/readme.txt", "behind a link");
  fs::create_directories(Home("x"));
  fs::create_directory_symlink(scratch / "elsewhere", Home("link"));
  const std::string notOurs = " (not the file this installer installs: left as it is)";
  const struct {
    std::string base;
    std::vector<std::string> remains;  // after "Pricemill has been removed, except for:"
  } cases[] = {
      {"c:\\proj", {"c:\\proj\\readme.txt" + notOurs, "c:\\proj\\prcmil.exe" + notOurs}},
      {"c:\\", {"c:\\readme.txt" + notOurs, "c:\\prcmil.hlp" + notOurs}},
      {"c:\\.", {"c:\\.\\readme.txt" + notOurs, "c:\\.\\prcmil.hlp" + notOurs}},
      {"c:\\x\\..", {"c:\\x\\..\\readme.txt" + notOurs, "c:\\x\\..\\prcmil.hlp" + notOurs}},
      {"c:\\link", {"c:\\link (not a folder of its own: nothing in it was removed)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    boxes.clear();
    scratch.Write("windows/prcmil.ini", "[directory location]\nbase=" + c.base + "\nhelp=" + c.base + "\n");
    EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 1);
    std::string expected = "Pricemill has been removed, except for:";
    for (const std::string& what : c.remains) expected += "\n" + what;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(Settings(), "") << "the record goes, in one write";
  }
  EXPECT_EQ(ReadFileBytes(Home("proj/readme.txt")), "my notes");
  EXPECT_EQ(ReadFileBytes(Home("proj/prcmil.exe")), "my own program");
  EXPECT_EQ(ReadFileBytes(Home("readme.txt")), "the home's read me");
  EXPECT_EQ(ReadFileBytes(Home("prcmil.hlp")), "the home's help");
  EXPECT_EQ(ReadFileBytes(scratch / "elsewhere/readme.txt"), "behind a link");
  EXPECT_TRUE(fs::is_directory(Home("x")));

  // Without a manifest the files byte for byte the installer's own go, and nothing else:
  // not the folder, which it cannot know it made.
  scratch.Write("home/older/readme.txt", kReadme);
  scratch.Write("home/older/prcmil.exe", kProgram);
  scratch.Write("windows/prcmil.ini", "[directory location]\nbase=c:\\older\n");
  boxes.clear();
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 0);
  EXPECT_EQ(boxes[0].text, "Pricemill has been removed.");
  EXPECT_TRUE(fs::is_directory(Home("older")));
  EXPECT_TRUE(fs::is_empty(Home("older")));

  // A record longer than any path is never cut into another folder's name.
  const std::string settings = "[directory location]\nbase=c:\\" + std::string(1100, 'p') + "\n";
  scratch.Write("windows/prcmil.ini", settings);
  boxes.clear();
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 1);
  EXPECT_EQ(
      boxes[0].text,
      "The settings file records an installation folder too long to be read whole; nothing was removed.");
  EXPECT_EQ(Settings(), settings);
}

TEST_F(Removal, AFileChangedSinceItWasInstalledStaysAndIsNamed) {
  Install();
  EXPECT_NE(ReadFileBytes(Home("prcmil/pricemill.manifest")).find("folder-created=yes\n"), std::string::npos);
  scratch.Write("home/prcmil/readme.txt", kReadme + "my notes\n");
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].text,
      "Pricemill has been removed, except for:\nc:\\prcmil\\readme.txt (changed since it was installed: "
      "left as it is)\nc:\\prcmil stays: it holds files of yours.");
  EXPECT_EQ(ReadFileBytes(Home("prcmil/readme.txt")), kReadme + "my notes\n");
  EXPECT_FALSE(fs::exists(Home("prcmil/prcmil.exe")));
  EXPECT_FALSE(fs::exists(Home("prcmil/pricemill.manifest")));
  // A reinstall into the folder that is there now keeps that the installation made it.
  boxes.clear();
  Install();
  EXPECT_NE(ReadFileBytes(Home("prcmil/pricemill.manifest")).find("folder-created=no\n"), std::string::npos)
      << "the manifest went with the removal: this installation found the folder";
  boxes.clear();
  fs::remove(Home("prcmil/readme.txt"));
  Install();
  fs::remove(Home("prcmil/readme.txt"));  // now nothing of the user's is left in it
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 0);
  EXPECT_TRUE(fs::is_directory(Home("prcmil"))) << "a folder the installation did not make stays";
}

// The group, the desktop's cache and the menu folders the installation made go; a group
// already gone is removed already; a removal killed half way is finished by the next one.
TEST_F(Removal, LeavesNothingOfItsOwnAndFinishesWhatAKilledOneLeft) {
  Install();
  EXPECT_TRUE(fs::exists(scratch / "data/applications/mimeinfo.cache")) << "the desktop's cache, made";
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 0);
  for (const char* folder : {"data", "config/menus"})
    EXPECT_FALSE(fs::exists(scratch / folder)) << folder << ": made by the installation, and empty";

  boxes.clear();
  Install();
  for (const std::string& file : MenuFiles()) {
    for (const char* folder :
         {"data/applications/", "data/desktop-directories/", "config/menus/applications-merged/"})
      fs::remove(scratch / (folder + file));
  }
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 0);
  EXPECT_EQ(boxes.back().text, "Pricemill has been removed.") << "a group that is gone is removed already";

  // What a removal killed after the files but before the record leaves: the next finishes.
  boxes.clear();
  Install();
  WritePrivateProfileString("directory location", "base", nullptr, "prcmil.ini");  // help stays
  EXPECT_EQ(Remove("--uninstall", {IDYES, IDOK}), 0);
  EXPECT_EQ(boxes[0].text, "Remove Pricemill from c:\\prcmil?");
  EXPECT_EQ(boxes[1].text, "Pricemill has been removed.");
  EXPECT_EQ(MenuFiles(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Home("prcmil")));
  EXPECT_EQ(Settings(), "");
  // The menu group alone, with no record at all: it goes too.
  boxes.clear();
  Install();
  scratch.Write("windows/prcmil.ini", "");
  EXPECT_EQ(Remove("--uninstall", {IDYES, IDOK}), 0);
  EXPECT_EQ(boxes[0].text, "Remove what is left of Pricemill?");
  EXPECT_EQ(MenuFiles(), std::vector<std::string>{});
}

TEST_F(Removal, InstallingKeepsTheUsersOwnMenuFiles) {
  const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n";
  const std::string merged = "<Menu><Name>Applications</Name></Menu>\n";
  scratch.Write("data/applications/pricemill-pricemill--my-own.desktop", own);
  scratch.Write("config/menus/applications-merged/pricemill-pricemill.menu", merged);
  ASSERT_EQ(Run({"c:\\prcmil"}), 0);
  EXPECT_EQ(ReadFileBytes(scratch / "data/applications/pricemill-pricemill--my-own.desktop"), own);
  EXPECT_EQ(ReadFileBytes(scratch / "config/menus/applications-merged/pricemill-pricemill.menu"), merged);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find("You can start Pricemill by running"), std::string::npos)
      << "without its menu folder, the group is no group: the program's path is given instead";
}

// The removal never runs beside an installation: while one is held in its copy, a removal
// with a display or without one says so and takes nothing.
TEST_F(Removal, NeverRunsBesideAnInstallation) {
  std::map<std::string, std::string> env = ScratchUser::In(scratch.path()).Variables();
  env["XDG_RUNTIME_DIR"] = (scratch / "elsewhere").string();
  Install();
  ProcessResult during;
  AfterEachCopiedChunk() = [&] {
    if (during.exitStatus < 0) during = RunProcess(INSTALL, {"--uninstall", "--yes"}, env);
  };
  during.exitStatus = -1;
  fs::create_directories(scratch / "elsewhere");
  ASSERT_EQ(Run({"c:\\prcmil"}), 0);  // installed again, and held in its first copy
  AfterEachCopiedChunk() = nullptr;
  EXPECT_EQ(during.exitStatus, 1);
  EXPECT_EQ(during.err,
            "Remove Pricemill: An installation of Pricemill is running; remove Pricemill when it is done.\n");
  EXPECT_EQ(ReadFileBytes(Home("prcmil/prcmil.exe")), kProgram);
  EXPECT_EQ(MenuFiles().size(), 4u);

  // With a display: the same lock, held by another program of the user's.
  std::optional<InstallerLockHolder> other(std::in_place, scratch / "windows");
  ASSERT_TRUE(other->held());
  boxes.clear();
  EXPECT_EQ(Remove("--uninstall --yes", {IDOK}), 1);
  other.reset();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "An installation of Pricemill is running; remove Pricemill when it is done.");
  EXPECT_EQ(ReadFileBytes(Home("prcmil/prcmil.exe")), kProgram);
}

TEST_F(Removal, AKilledRemovalIsFinishedByTheNext) {
  const std::map<std::string, std::string> env = ScratchUser::In(scratch.path()).Variables();
  for (const int microseconds : {0, 2000, 5000, 10000, 20000, 40000}) {
    SCOPED_TRACE(microseconds);
    boxes.clear();
    Install();
    const pid_t child = StartProcess(INSTALL, {"--uninstall", "--yes"}, env);
    usleep(useconds_t(microseconds));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const ProcessResult again = RunProcess(INSTALL, {"--uninstall", "--yes"}, env);
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    // Nothing of the installation is left; only a kill in the instant between the manifest
    // and its folder leaves the folder, empty.
    EXPECT_TRUE(!fs::exists(Home("prcmil")) || fs::is_empty(Home("prcmil")));
    fs::remove(Home("prcmil"));
    EXPECT_EQ(MenuFiles(), std::vector<std::string>{});
    EXPECT_EQ(Settings(), "");
  }
}

TEST(InstalledFiles, AreDescribedBySizeAndSha256) {
  ScratchDir dir;
  const struct {
    std::string text, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  setenv("WIN16_DRIVE_T", dir.path().c_str(), 1);
  for (const auto& c : cases) {
    dir.Write("file.txt", c.text);
    installation::InstalledFile file;
    ASSERT_TRUE(installation::DescribeFile("T:\\file.txt", file));
    EXPECT_EQ(file.size, c.text.size());
    EXPECT_EQ(file.digest, c.digest);
  }
  unsetenv("WIN16_DRIVE_T");
  installation::Manifest manifest{true, {{"readme.txt", 3, cases[1].digest}}};
  installation::Manifest back;
  ASSERT_TRUE(installation::ParseManifest(installation::ManifestText(manifest), back));
  EXPECT_TRUE(back.createdFolder);
  ASSERT_EQ(back.files.size(), 1u);
  EXPECT_EQ(back.files[0].digest, cases[1].digest);
  // A manifest never adds names: a line of another file is left out.
  ASSERT_TRUE(
      installation::ParseManifest("folder-created=no\nfile=../.bashrc 3 " + cases[1].digest + "\n", back));
  EXPECT_TRUE(back.files.empty());
  EXPECT_FALSE(installation::ParseManifest("file=readme.txt 3 short\n", back));
}

}  // namespace
