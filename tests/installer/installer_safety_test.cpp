// The installer against what an unlucky or hostile user gives it: long, odd and foreign
// destinations, a distribution folder beside its case sibling, settings that cannot be
// written, too little room, folder names that DDE and the desktop must carry whole, and a
// relative home. Each is a table through the real installer; what it installs, records and
// puts in the menu is checked on disk, the menu entries with the desktop's own tools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/text.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"
#include "tests/support/subprocess.h"

using namespace installer_test;

namespace {

// Whether the installation is in `folder` whole: the three files, the settings, and the
// menu item that runs its program.
void ExpectInstalledIn(Installer& test, const fs::path& folder, const std::string& installDir) {
  EXPECT_EQ(ReadFileBytes(folder / "readme.txt"), kReadme);
  EXPECT_EQ(ReadFileBytes(folder / "prcmil.hlp"), kHelp);
  EXPECT_EQ(ReadFileBytes(folder / "prcmil.exe"), kProgram);
  EXPECT_EQ(test.Settings(), "[directory location]\nbase=" + installDir + "\nhelp=" + installDir + "\n");
  const std::string entry = ReadFileBytes(test.ProgramEntry());
  EXPECT_TRUE(win16::IsValidUtf8(entry));
  const ProcessResult valid =
      RunProcess("/usr/bin/desktop-file-validate", {test.ProgramEntry().string()}, {});
  EXPECT_EQ(valid.exitStatus, 0) << valid.out << valid.err;
}

// Every destination accepted is installed as DOS reads it: in the folder that the field's
// whole characters name, recorded, and run by the menu.
TEST_F(Installer, AcceptedDestinationsAreInstalledAsTheFieldHoldsThem) {
  const std::string e = "\xC3\xA9";     // é, two bytes
  const std::string longName(71, 'a');  // with "c:\" the 74 bytes the field holds
  const std::string typedLong = "c:\\" + longName + std::string(12, 'b');  // 86 typed
  std::string pasted = "c:\\";
  while (pasted.size() < 4000) pasted += e;
  std::string pastedFolder;  // the é's that fit in 74 bytes: 35 of them, 73 bytes in all
  for (int i = 0; i < 35; ++i) pastedFolder += e;
  std::string seen;  // what the field held when Return was pressed
  const struct {
    Answer answer;
    std::string field, folder, installDir;
  } cases[] = {
      {TypeIn("C:\\PRCMIL", &seen), "C:\\PRCMIL", "prcmil", "c:\\prcmil"},
      {TypeIn("c:\\prcmil\\", &seen), "c:\\prcmil\\", "prcmil", "c:\\prcmil"},
      {TypeIn("c:", &seen), "c:", "", "c:\\"},  // a drive root: its folder, joined with one backslash
      {TypeIn(typedLong, &seen), "c:\\" + longName, longName, "c:\\" + longName},
      {PasteIn(pasted, &seen), "c:\\" + pastedFolder, pastedFolder, "c:\\" + pastedFolder},
      {TypeIn("c:\\pr" + e + "cmil", &seen), "c:\\pr" + e + "cmil", "pr" + e + "cmil", "c:\\pr" + e + "cmil"},
      {TypeIn("c:\\stra\xC3\x9F"
              "e",
              &seen),
       "c:\\stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e",
       "c:\\stra\xC3\x9F"
       "e"},
      {PasteIn("c:\\s\xC3\xB8"
               "k",
               &seen),
       "c:\\s\xC3\xB8"
       "k",
       "s\xC3\xB8"
       "k",
       "c:\\s\xC3\xB8"
       "k"},
      {TypeIn("c:\\\xE4\xBE\xA1\xE6\xA0\xBC", &seen), "c:\\\xE4\xBE\xA1\xE6\xA0\xBC",
       "\xE4\xBE\xA1\xE6\xA0\xBC", "c:\\\xE4\xBE\xA1\xE6\xA0\xBC"},           // 価格, CJK
      {TypeIn("c:\\prcmil ", &seen), "c:\\prcmil ", "prcmil", "c:\\prcmil"},  // DOS drops trailing blanks
      {TypeIn("c:\\prcmil.", &seen), "c:\\prcmil.", "prcmil", "c:\\prcmil"},  // and dots
      {TypeIn(" c:\\prices \\prcmil\\ ", &seen), " c:\\prices \\prcmil\\ ", "prices/prcmil",
       "c:\\prices\\prcmil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installDir);
    fs::remove_all(scratch / "home");
    fs::create_directories(scratch / "home/prices");
    fs::remove_all(scratch / "windows");
    boxes.clear();
    EXPECT_EQ(Run(std::vector<Answer>{c.answer}), 0);
    EXPECT_EQ(seen, c.field) << "the field takes whole characters, up to its limit";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kDone) << boxes[0].text;
    EXPECT_EQ(boxes[0].text, kByIcon);
    EXPECT_EQ(boxes[0].icon, 0u);
    ExpectInstalledIn(*this, Home(c.folder), c.installDir);
    EXPECT_EQ(EntryValue(ProgramEntry(), "Exec"), (Home(c.folder) / "prcmil.exe").string());
    // Nothing beside the one folder: no cut name, no trailing blank.
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(scratch / "home"))
      if (entry.is_directory()) made.push_back(fs::relative(entry.path(), scratch / "home").string());
    for (const std::string& m : made) EXPECT_TRUE(c.folder.rfind(m, 0) == 0 || m == "prices") << m;
  }
}

// The installer copies from the folder its program file is in, by its real name: a sibling
// folder whose name differs only in case is never read, and a folder whose lower-case form
// does not exist still works.
TEST_F(Installer, CopiesFromItsOwnFolderByItsRealName) {
  const struct {
    std::string real, sibling;
    bool decoys;  // the sibling holds files of the same names
  } cases[] = {
      {"R/Dist", "R/dist", true},
      {"Downloads/pm", "downloads", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.real);
    fs::remove_all(Home("prcmil"));
    fs::remove_all(scratch / "windows");
    fs::create_directories(Home(c.sibling));
    fs::create_directories(Home(c.real));
    if (c.decoys)
      for (const char* file : {"readme.txt", "prcmil.hlp", "prcmil.exe"})
        scratch.Write("home/" + c.sibling + "/" + file, "decoy");
    for (const char* file : {"readme.txt", "prcmil.hlp", "prcmil.exe"})
      fs::copy_file(scratch / "dist" / file, Home(c.real) / file, fs::copy_options::overwrite_existing);
    win16::OverrideModuleFileName(Home(c.real).string() + "/install");
    boxes.clear();
    EXPECT_EQ(Run({"c:\\prcmil"}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kDone) << boxes[0].text;
    ExpectInstalledIn(*this, Home("prcmil"), "c:\\prcmil");
  }
}

// A settings file that cannot be replaced: the installation is not reported as complete,
// nothing is recorded, the message names the file, and the dialog asks again.
TEST_F(Installer, SettingsThatCannotBeWrittenFailTheAttempt) {
  const fs::path settings = scratch / "windows/prcmil.ini";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a FIFO", [&] { mkfifo(settings.c_str(), 0644); }},
      {"a folder", [&] { fs::create_directories(settings); }},
      {"larger than a settings file may be",
       [&] { scratch.Write("windows/prcmil.ini", std::string(2 << 20, ';')); }},
      {"in a Windows directory that cannot be made",
       [&] { setenv("WIN16_WINDOWS_DIR", (scratch / "missing/windows").c_str(), 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch / "windows");
    fs::create_directories(scratch / "windows");
    setenv("WIN16_WINDOWS_DIR", (scratch / "windows").c_str(), 1);
    c.make();
    const std::string before = fs::is_regular_file(settings) ? ReadFileBytes(settings) : "";
    boxes.clear();
    fieldWhenOpened.clear();
    EXPECT_EQ(Run({"c:\\prcmil", nullptr}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Settings error");
    EXPECT_EQ(boxes[0].text.rfind("Could not record the installation in the settings file ", 0), 0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("prcmil.ini"), std::string::npos);
    EXPECT_EQ(fieldWhenOpened.size(), 2u) << "the dialog again";
    if (fs::is_regular_file(settings)) {
      EXPECT_EQ(ReadFileBytes(settings), before);
    }
    EXPECT_FALSE(fs::exists(ProgramEntry())) << "no menu for an installation not recorded";
  }
}

// Folder names that the DDE commands and the menu entries must carry exactly: the menu item
// runs the program installed there, never a decoy named by a cut or a dropped character, and
// GLib's launcher (as GNOME and Xfce start entries) starts it.
TEST_F(Installer, TheMenuRunsTheInstalledProgramWhateverTheFolderIsCalled) {
  const fs::path marker = scratch / "ran";
  const std::string program = "#!/bin/sh\necho \"$0\" > \"" + marker.string() + "\"\n";
  scratch.Write("dist/prcmil.exe", program);
  fs::permissions(scratch / "dist/prcmil.exe", fs::perms(0755));
  scratch.Write("home/ab/prcmil.exe", "#!/bin/sh\necho decoy > \"" + marker.string() + "\"\n");
  fs::permissions(Home("ab/prcmil.exe"), fs::perms(0755));
  for (const std::string folder : {"a\"b", "100%", "a=b", "it's (1996), [x]", "a\"\"b,c"}) {
    SCOPED_TRACE(folder);
    fs::remove_all(scratch / "data");
    boxes.clear();
    EXPECT_EQ(Run({("c:\\" + folder).c_str()}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kByIcon);
    EXPECT_EQ(ReadFileBytes(Home(folder) / "prcmil.exe"), program);
    const ProcessResult valid = RunProcess("/usr/bin/desktop-file-validate", {ProgramEntry().string()}, {});
    EXPECT_EQ(valid.exitStatus, 0) << valid.out << valid.err;
    fs::remove(marker);
    const ProcessResult launched = RunProcess("/usr/bin/gio", {"launch", ProgramEntry().string()}, {});
    EXPECT_EQ(launched.exitStatus, 0) << launched.err;
    for (int waited = 0; waited < 100 && ReadFileBytes(marker).empty(); ++waited) usleep(20000);
    usleep(20000);
    EXPECT_EQ(ReadFileBytes(marker), (Home(folder) / "prcmil.exe").string() + "\n")
        << EntryValue(ProgramEntry(), "Exec");
  }
}

// A drive whose folder is named relatively (as a relative HOME once named C:): what the
// desktop is given is absolute all the same, so the entry runs the program wherever the
// desktop reads it from.
TEST_F(Installer, AMenuEntryNamesItsProgramByAnAbsolutePath) {
  fs::current_path(scratch.path());
  setenv("WIN16_DRIVE_C", "home", 1);
  EXPECT_EQ(Run({"c:\\prcmil"}), 0);
  fs::current_path("/");
  unsetenv("WIN16_DRIVE_C");
  const std::string exec = EntryValue(ProgramEntry(), "Exec");
  ASSERT_FALSE(exec.empty());
  EXPECT_EQ(exec[0], '/') << exec;
  EXPECT_EQ(exec, Home("prcmil").string() + "/prcmil.exe");
}

// Reinstalls of a 4 MB program killed at 24 moments spread evenly over the time a whole
// installation takes and a little past it (so that some come after the new program took its
// name): every time, the program installed is the earlier one or the new one, byte for byte,
// never a part of either, and whatever a killed copy left is gone after the next one.
TEST(InstallerKilled, LeavesTheOldProgramOrTheNewOneNeverAPart) {
  ScratchDir scratch;
  std::string versions[2] = {std::string(4 << 20, '\0'), std::string(4 << 20, '\0')};
  unsigned seed = 1996;
  for (std::string& v : versions)
    for (char& c : v) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  for (int version = 0; version < 2; ++version) {  // two distribution folders, one for each
    const std::string dist = "dist" + std::to_string(version);
    scratch.Write(dist + "/readme.txt", kReadme);
    scratch.Write(dist + "/prcmil.hlp", kHelp);
    scratch.Write(dist + "/prcmil.exe", versions[version]);
  }
  std::map<std::string, std::string> env = ScratchUser::In(scratch.path()).Variables();
  env.merge(std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", scratch.path().string()},
                                               {"QT_QPA_PLATFORM", "offscreen"}});
  fs::create_directories(scratch / "home");
  const fs::path installed = scratch / "home/prcmil/prcmil.exe";
  const auto install = [&](int version) {
    return StartProcess(INSTALL_RUNNER,
                        {(scratch / ("dist" + std::to_string(version))).string(), "c:\\prcmil"}, env, {});
  };

  // A whole installation first: the one to be replaced, and how long one takes.
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(install(0), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(ReadFileBytes(installed), versions[0]);

  int current = 0, replaced = 0;
  constexpr int kKills = 24;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    const int next = 1 - current;
    const pid_t child = install(next);
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(whole) * 1.2 *
                                ((kill + 0.5) / kKills));
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    const std::string now = ReadFileBytes(installed);
    ASSERT_TRUE(now == versions[current] || now == versions[next])
        << "a program of " << now.size() << " bytes";
    if (now == versions[next]) current = next, ++replaced;
  }
  waitpid(install(1 - current), &status, 0);  // one left to finish
  EXPECT_EQ(ReadFileBytes(installed), versions[1 - current]);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(scratch / "home/prcmil"))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"prcmil.exe", "prcmil.hlp", "pricemill.manifest", "readme.txt"}))
      << "nothing a killed copy left";
  RecordProperty("replaced_before_the_kill", replaced);
}

}  // namespace
