// The installer through the real program and layer, offscreen: what each destination typed
// leads to, what lands on disk and in the settings, and what every message says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installer/copier.h"
#include "installer/program.h"
#include "installer/resources.h"
#include "platform/kernel/disk.h"
#include "platform/kernel/module.h"
#include "platform/kernel/testing.h"
#include "platform/kernel/text.h"
#include "platform/shell/shell.h"
#include "platform/shell/testing.h"
#include "platform/testing/testing.h"
#include "platform/user/resource_table.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/subprocess.h"

using namespace installer_test;

namespace {

TEST_F(Installer, RefusedDestinationsSayWhyAndAskAgain) {
  // The installer's own folder, as the program sees it, typed in upper case; and the same
  // folder under another name (a link to it).
  std::string own = win16::ModuleFileName();
  own.erase(own.find_last_of('\\'));
  own = win16::AsciiUppered(own);
  fs::create_directory_symlink(scratch / "dist", Home("setup"));
  fs::create_directories(scratch / "home/existing");
  scratch.Write("home/" + std::string(71, 'a') + "/readme.txt", "the user's own read me");
  const std::string bad = "Please specify a directory other than the directory you are installing from";
  const struct {
    std::string typed;
    std::string caption, text;
    UINT icon;
  } cases[] = {
      {"prcmil", "Pathname error", kPathnameRefused, 0},
      {"", "Pathname error", kPathnameRefused, 0},
      {own, "Bad destination", bad, 0},
      {"c:\\setup", "Bad destination", bad, 0},
      {"c:\\a\\b", "Create Directory Error", "Could not create the directory c:\\a\\b", MB_ICONEXCLAMATION},
      {"q:\\prcmil", "Drive error", "There is no drive q: to install Pricemill on.", MB_ICONEXCLAMATION},
      {"cc:\\", "Pathname error", kPathnameRefused, 0},
      {"c.:", "Pathname error", kPathnameRefused, 0},
      {":", "Pathname error", kPathnameRefused, 0},
      {"1:\\prcmil", "Pathname error", kPathnameRefused, 0},
      {"\\\\server\\share", "Pathname error", kPathnameRefused, 0},
      {"c:\\prcmil\\...\\x", "Pathname error", kPathnameRefused, 0},  // a folder name of dots alone
      // More than the field takes, set by a program rather than typed: refused, never cut
      // to the folder of the user's that its first 74 characters name.
      {"c:\\" + std::string(71, 'a') + std::string(12, 'b'), "Pathname error",
       "Please enter a path of at most 74 characters", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    fieldWhenOpened.clear();
    captureWhenBoxed.clear();
    EXPECT_EQ(Run({c.typed.c_str(), nullptr}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_FALSE(captureWhenBoxed[0]) << "the hourglass is down before the message";
    EXPECT_EQ(fieldWhenOpened, (std::vector<std::string>{"c:\\prcmil", "c:\\prcmil"})) << "offered afresh";
  }
  EXPECT_FALSE(fs::exists(scratch / "windows/prcmil.ini")) << "nothing recorded";
  EXPECT_FALSE(fs::exists(Home("a")));
  EXPECT_FALSE(fs::exists(Home("prcmil")));
  EXPECT_FALSE(fs::exists(fs::current_path() / "cc:"));
  EXPECT_EQ(ReadFileBytes(Home(std::string(71, 'a')) / "readme.txt"), "the user's own read me");
  EXPECT_EQ(ReadFileBytes(scratch / "dist/prcmil.exe"), kProgram) << "the source is never created over";
}

// The free space asked for is 75 KB, or what the files take when that is more; a disk's
// figure is read whole, however large.
TEST_F(Installer, FreeSpaceForTheFilesIsRequired) {
  const auto notEnough = [](int needed, int free) {
    return std::to_string(needed) + " Kb are required to install Pricemill.  There is only " +
           std::to_string(free) + " Kb available on your c drive.  Please free disk space before continuing.";
  };
  const std::string kNoRoom = "Not Enough Available Hard Disk Space";
  const struct {
    size_t programBytes;
    std::int64_t freeBytes;
    std::string caption, text;
  } cases[] = {
      {kProgram.size(), 74 * 1024, kNoRoom, notEnough(75, 74)},
      {kProgram.size(), 75 * 1024, kDone, kByIcon},
      // 2 TB is 2^31 KB, which a 32-bit count of kilobytes reads as nothing; 5 TB overflows
      // 32 bits of bytes.
      {kProgram.size(), std::int64_t(2) << 40, kDone, kByIcon},
      {kProgram.size(), std::int64_t(5) << 40, kDone, kByIcon},
      // 460 KB, and the other two files' 6019 bytes, rounded up.
      {460 * 1024, 84 * 1024, kNoRoom, notEnough(466, 84)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freeBytes);
    scratch.Write("dist/prcmil.exe", std::string(c.programBytes, 'p'));  // kProgram is p's too
    win16::OverrideDriveFreeSpace('C', c.freeBytes);
    boxes.clear();
    fs::remove_all(Home("prcmil"));
    const bool done = c.caption == kDone;
    EXPECT_EQ(
        Run(done ? std::vector<const char*>{"c:\\prcmil"} : std::vector<const char*>{"c:\\prcmil", nullptr}),
        0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].icon, done ? 0u : UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(fs::exists(Home("prcmil/readme.txt")), done);
  }
}

// Files the installer does not own must survive, and those it does own must be replaced
// completely. The old read me is longer than the new one, so writing over it without truncating
// would leave its tail behind.
TEST_F(Installer, AnExistingFolderKeepsItsOtherFilesAndGetsNewCopies) {
  scratch.Write("home/prcmil/readme.txt", "old read me, longer than the new one");
  scratch.Write("home/prcmil/prcmil.exe", "old");
  scratch.Write("home/prcmil/prices.csv", "the user's");
  scratch.Write("elsewhere.txt", "precious");
  // The plain file has to go first, because create_symlink fails when the name exists. Opening the
  // link for writing would put the program into elsewhere.txt, so the copy must replace the link
  // itself.
  fs::remove(Home("prcmil/prcmil.exe"));
  fs::create_symlink(scratch / "elsewhere.txt", Home("prcmil/prcmil.exe"));  // never written through
  EXPECT_EQ(Run({"c:\\prcmil"}), 0);
  EXPECT_EQ(ReadFileBytes(Home("prcmil/readme.txt")), kReadme);
  EXPECT_EQ(ReadFileBytes(Home("prcmil/prcmil.exe")), kProgram);
  EXPECT_FALSE(fs::is_symlink(Home("prcmil/prcmil.exe")));
  EXPECT_EQ(ReadFileBytes(scratch / "elsewhere.txt"), "precious");
  EXPECT_EQ(ReadFileBytes(Home("prcmil/prices.csv")), "the user's");
}

TEST_F(Installer, ExitOnTheFirstDialogWritesNothing) {
  // A default Answer leaves the dialog without giving a destination. The run still ends with 0, so
  // the exit status does not tell a cancelled installation from a finished one.
  EXPECT_EQ(Run(std::vector<Answer>{Answer()}), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(fs::is_empty(scratch / "home"));
  // The Windows directory holds the installer's lock, and no settings.
  EXPECT_FALSE(fs::exists(scratch / "windows/prcmil.ini"));
}

TEST_F(Installer, AFailedCopyKeepsWhatWasCopiedAndAsksAgain) {
  fs::remove(scratch / "dist/prcmil.hlp");
  EXPECT_EQ(Run({"c:\\prcmil", nullptr}), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "File open error");
  const std::string source = win16::ModuleFileName();
  std::string folder = source.substr(0, source.find_last_of('\\') + 1);
  folder = win16::AsciiLowered(folder);
  EXPECT_EQ(boxes[0].text, "Could not open " + folder + "prcmil.hlp for reading");
  EXPECT_EQ(ReadFileBytes(Home("prcmil/readme.txt")), kReadme) << "what was copied stays";
  EXPECT_FALSE(fs::exists(Home("prcmil/prcmil.hlp")));
  EXPECT_FALSE(fs::exists(scratch / "windows/prcmil.ini"));
  EXPECT_EQ(fieldWhenOpened.size(), 2u) << "the dialog again";
  EXPECT_EQ(GetCapture(), nullptr) << "the hourglass is down";
}

TEST_F(Installer, ALaterInstanceIsRefused) {
  // Another installer of the user's holds the lock beside the settings, from wherever it runs.
  const InstallerLockHolder other(scratch / "windows");
  ASSERT_TRUE(other.held());
  // The program is run directly because no destination dialog appears in this case. The step
  // copies the box's texts first and then presses Enter, without which the modal box would keep
  // the program from returning.
  std::vector<t::Step> steps{t::WaitFor([] { return t::OpenMessageBox() != nullptr; },
                                        [this] {
                                          const win16::MessageBoxRecord* box = t::OpenMessageBox();
                                          boxes.push_back({box->caption, box->text, box->icon});
                                          // The message comes without an owner window.
                                          EXPECT_EQ(box->owner, nullptr);
                                          t::PressKey(VK_RETURN);
                                        })};
  EXPECT_EQ(t::RunProgram(WinMain, ProgramResources, "", std::move(steps)), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Multiple instance error");
  EXPECT_EQ(boxes[0].text, "Only one instance of setup allowed at a time.");
  EXPECT_EQ(boxes[0].icon, UINT(MB_ICONEXCLAMATION));
}

TEST(InstallerWithoutADisplay, SaysSoAndEnds) {
  // The installer runs as a separate process, without a display, and the ten second limit turns a
  // hang into a failed check. The explanation goes to standard error and the status is 1.
  const ProcessResult result = RunProcess(INSTALL, {}, {}, kNoDisplay, std::chrono::seconds(10));
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "Pricemill Installation: no display; the installer needs a desktop to ask where to install\n");
}

TEST(InstallerPercentages, FollowTheFilesBeingInstalled) {
  // With files of 80640 bytes the figures are the constants' own; with other files they are scaled so
  // that copying ends at 95% and the group step shows 100%.
  const struct {
    // The unscaled rows fit bytes * 100 / 84480 for the copy and bytes * 100 / 80640 for the
    // group, rounded down: 40320 gives 47.7 and 50, so 47 and 50. With a total of 800000, 400000
    // bytes scale to 40320 and give the same pair. Multiplying 800000 by 80640 exceeds 32 bits, so
    // scaling that multiplies first needs a wider type. A total of 0 must not be divided by.
    LONG total, bytes;
    INT16 copy, group;
  } cases[] =
      {
          {80640, 0, 0, 0},       {80640, 80640, 95, 100},   {80640, 84480, 100, 104},
          {80640, 40320, 47, 50}, {800000, 800000, 95, 100}, {800000, 400000, 47, 50},
          {0, 80640, 95, 100},  // not measured: the constants unscaled
      };
  for (const auto& c : cases) {
    CopyContext copy;
    copy.bytesCopied = c.bytes;
    copy.totalBytes = c.total;
    EXPECT_EQ(CopyPercentage(copy), c.copy) << c.total << " " << c.bytes;
    EXPECT_EQ(GroupPercentage(copy), c.group) << c.total << " " << c.bytes;
  }
}

}  // namespace
