// DOS paths on a real temporary tree: drives, separators, letter case, ambiguity.
#include "platform/kernel/dospath.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kernel/text.h"
#include "tests/support/scratch_dir.h"

namespace {

using win16::PathLookup;
using win16::ResolveDosPath;

// T: is the scratch folder here, as the bare "T:" row shows. The twins and pair folders need a
// host file system that tells letter case apart; on one that doesn't, their files would fall
// together and nothing would be ambiguous.
TEST(DosPath, FindsNamesInAnyCaseAndPrefersAnExactMatch) {
  ScratchDir dir;
  dir.Write("WAOL/Prices.txt", "a");
  dir.Write("twins/Both.txt", "upper");
  dir.Write("twins/both.txt", "lower");
  dir.Write("twins/BOTH.TXT", "shout");
  dir.Write("pair/Both.txt", "upper");
  dir.Write("pair/BOTH.TXT", "shout");
  const std::string root = dir.path().string();
  const struct {
    const char* dos;
    PathLookup result;
    // The host path expected back. For a missing name, folders that exist keep their real case and
    // the rest is lower-cased, so T:\WAOL\NEW.CSV gives WAOL/new.csv; an ambiguous name or an
    // unknown drive gives an empty path.
    std::string host;
  } cases[] = {
      {"T:\\WAOL\\PRICES.TXT", PathLookup::Found, root + "/WAOL/Prices.txt"},
      {"t:/waol/prices.txt", PathLookup::Found, root + "/WAOL/Prices.txt"},
      {"T:WAOL\\Prices.txt", PathLookup::Found, root + "/WAOL/Prices.txt"},
      {"T:\\twins\\both.txt", PathLookup::Found, root + "/twins/both.txt"},
      {"T:\\TWINS\\Both.txt", PathLookup::Found, root + "/twins/Both.txt"},
      {"T:\\twins\\bOTH.txt", PathLookup::Ambiguous, ""},
      {"T:\\pair\\both.TXT", PathLookup::Ambiguous, ""},  // two variants are enough
      {"T:\\WAOL\\NEW.CSV", PathLookup::Missing, root + "/WAOL/new.csv"},
      {"T:\\NoDir\\New.Csv", PathLookup::Missing, root + "/nodir/new.csv"},
      {"T:\\..\\..\\WAOL", PathLookup::Found, root + "/WAOL"},  // never above the root
      {"T:\\waol\\.\\..\\WAOL\\", PathLookup::Found, root + "/WAOL"},
      {"T:", PathLookup::Found, root},
      {"Q:\\anything", PathLookup::NoDrive, ""},
  };
  // A fresh string for each row keeps the path of one row from passing for the next one's.
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(ResolveDosPath(c.dos, host), c.result) << c.dos;
    EXPECT_EQ(host, c.host) << c.dos;
  }
}

TEST(DosPath, DriveRootsAndHostPaths) {
  ScratchDir dir;
  dir.Write("Quotes/Prices.TXT", "a");
  // C: is rooted at HOME, so this must be set before the first lookup.
  setenv("HOME", dir.path().c_str(), 1);
  std::string host;
  EXPECT_EQ(ResolveDosPath("C:\\QUOTES\\PRICES.TXT", host), PathLookup::Found);
  EXPECT_EQ(host, (dir / "Quotes/Prices.TXT").string());
  // An upper-cased host path, as the command line delivers it, is found too.
  std::string shouted = (dir / "QUOTES/PRICES.TXT").string();
  // This also upper-cases the scratch folder's own name and its parents, so each part from the
  // root down has to be matched without regard to case.
  shouted = win16::AsciiUppered(shouted);
  EXPECT_EQ(ResolveDosPath(shouted, host), PathLookup::Found);
  EXPECT_EQ(host, (dir / "Quotes/Prices.TXT").string());
  EXPECT_EQ(ResolveDosPath("Z:\\", host), PathLookup::Found);
  EXPECT_EQ(host, "/");
  EXPECT_EQ(ResolveDosPath("z:\\ETC\\PASSWD", host), PathLookup::Found);
  EXPECT_EQ(host, "/etc/passwd");
  // A WIN16_DRIVE_ variable gives a letter its root. It is looked up afresh: once it is unset, the
  // same letter has no root.
  setenv("WIN16_DRIVE_D", (dir / "Quotes").c_str(), 1);
  EXPECT_EQ(ResolveDosPath("d:\\prices.txt", host), PathLookup::Found);
  EXPECT_EQ(host, (dir / "Quotes/Prices.TXT").string());
  unsetenv("WIN16_DRIVE_D");
  EXPECT_EQ(win16::DriveRoot('d'), "");
  // A relative HOME is no home: paths under C: stay absolute, the user database's home.
  const passwd* user = getpwuid(getuid());
  // The loop below reads through this pointer, so the test stops here if the user has no entry.
  ASSERT_NE(user, nullptr);
  for (const char* home : {"relhome", "", "./x"}) {
    setenv("HOME", home, 1);
    EXPECT_EQ(win16::HomeDirectory(), user->pw_dir) << home;
  }
  // The environment belongs to the whole process, and the loop left HOME at "./x".
  setenv("HOME", dir.path().c_str(), 1);
}

// The way back from host to DOS: paths in HOME come out under C:, others under Z:, with letter
// case kept.
TEST(DosPath, HandsBackDosForms) {
  ScratchDir dir;
  setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(win16::HostToDosPath((dir / "data/AOL/prices.txt").string()), "C:\\data\\AOL\\prices.txt");
  EXPECT_EQ(win16::HostToDosPath(dir.path().string()), "C:\\");
  EXPECT_EQ(win16::HostToDosPath("/usr/share/doc"), "Z:\\usr\\share\\doc");
  // A folder whose name merely begins like the home directory's lies outside it.
  std::string beside = dir.path().string() + "x/file";
  // Converted before the loop below rewrites the slashes in place. With a home of /tmp/a,
  // /tmp/ax/file must give Z:\tmp\ax\file; comparing bare prefixes would wrongly put it under C:.
  const std::string besideDos = win16::HostToDosPath(beside);
  for (char& c : beside) c = c == '/' ? '\\' : c;
  EXPECT_EQ(besideDos, "Z:" + beside);
}

}  // namespace
