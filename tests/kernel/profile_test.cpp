// The private-profile service on real INI files: what is read, what a write leaves behind,
// and two programs writing at once.
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

class Profile : public ::testing::Test {
 protected:
  Profile() { setenv("WIN16_WINDOWS_DIR", (dir / "windows").c_str(), 1); }
  ~Profile() override { unsetenv("WIN16_WINDOWS_DIR"); }

  std::string Read(const char* section, const char* key, int size = 256) {
    char buffer[256];
    std::memset(buffer, 'X', sizeof buffer);
    const int n = GetPrivateProfileString(section, key, "DEFAULT", buffer, size, "test.ini");
    EXPECT_EQ(n, int(std::strlen(buffer)));
    return buffer;
  }
  void WriteIni(const std::string& text) { dir.Write("windows/test.ini", text); }
  std::string IniText() { return ReadFileBytes(dir / "windows/test.ini"); }

  ScratchDir dir;
};

TEST_F(Profile, ReadsAsThePlatformDoes) {
  WriteIni(
      "; settings\n"
      "stray line before any section\n"
      "[Directory Location]\n"
      "  Help  =  c:\\prcmil  \n"
      "quoted=\"c:\\a b\"\n"
      "single='x'\n"
      "mismatched=\"x'\n"
      "lonequote=\"\n"
      "empty=\n"
      "twice=first\n"
      "TWICE=second\n"
      "no equals sign here\n"
      "; commented=out\n"
      "[defaults]\r\n"
      "aol=c:\\waol\\prices.txt\r\n"
      "[directory location]\n"
      "later=in a second section of the same name\n"
      "twice=third\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"directory location", "help", "c:\\prcmil"},  // names ignore case and blanks
      {" DIRECTORY LOCATION ", " HELP ", "c:\\prcmil"},
      {"directory location", "quoted", "c:\\a b"},
      {"directory location", "single", "x"},
      {"directory location", "mismatched", "\"x'"},
      {"directory location", "lonequote", "\""},
      {"directory location", "empty", ""},
      {"directory location", "twice", "first"},  // the first of equal keys
      {"directory location", "later", "in a second section of the same name"},
      {"directory location", "commented", "DEFAULT"},
      {"directory location", "no equals sign here", "DEFAULT"},
      {"defaults", "aol", "c:\\waol\\prices.txt"},
      {"defaults", "help", "DEFAULT"},
      {"missing section", "help", "DEFAULT"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST_F(Profile, CutsToTheBufferAndDefaultsWithoutAFile) {
  EXPECT_EQ(Read("defaults", "aol"), "DEFAULT");  // no file at all
  WriteIni("[s]\nk=0123456789\n");
  EXPECT_EQ(Read("s", "k", 5), "0123");
  EXPECT_EQ(Read("s", "k", 1), "");
  EXPECT_EQ(Read("s", "missing", 4), "DEF");
  char untouched = 'X';
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", &untouched, 0, "test.ini"), 0);
  EXPECT_EQ(untouched, 'X');
}

TEST_F(Profile, WritesKeepEverythingElse) {
  const struct {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      // A new file, with its folder.
      {nullptr, "defaults", "aol", "c:\\x.txt", "[defaults]\naol=c:\\x.txt\n"},
      // The first of two equal keys changes in place; comments and strays stay.
      {"; keep\n[s]\nstray\nk = old ; not a comment\nk=second\n", "S", "K", "new",
       "; keep\n[s]\nstray\nK=new\nk=second\n"},
      // A new key goes after the section's last key, before what follows it.
      {"[a]\nx=1\n\n; about b\n[b]\ny=2\n", "a", "z", "3", "[a]\nx=1\nz=3\n\n; about b\n[b]\ny=2\n"},
      {"[a]\n[b]\ny=2\n", "a", "z", "3", "[a]\nz=3\n[b]\ny=2\n"},
      // A section that appears twice: the new key goes after the first one's keys.
      {"[a]\nx=1\n[b]\n[a]\ny=2\n", "a", "z", "3", "[a]\nx=1\nz=3\n[b]\n[a]\ny=2\n"},
      // A new section goes at the end, also of a file without a final line end.
      {"[a]\nx=1", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
      {"[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
      // DOS line ends stay DOS line ends.
      {"[a]\r\nx=1\r\n", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
      {"", "a", "x", "", "[a]\nx=\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir / "windows");
    if (c.before) WriteIni(c.before);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "test.ini"), TRUE) << c.key;
    EXPECT_EQ(IniText(), c.after) << (c.before ? c.before : "(no file)");
  }
}

TEST_F(Profile, AWriteThatChangesNothingLeavesTheFileAsItIs) {
  // Every conversion stores its path; the same path again is no new file. A value that
  // differs, even in case only, is a new file.
  WriteIni("[defaults]\naol=c:\\x.txt\n");
  struct stat before, after;
  ASSERT_EQ(stat((dir / "windows/test.ini").c_str(), &before), 0);
  EXPECT_EQ(WritePrivateProfileString("defaults", "aol", "c:\\x.txt", "test.ini"), TRUE);
  ASSERT_EQ(stat((dir / "windows/test.ini").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(WritePrivateProfileString("defaults", "aol", "C:\\x.txt", "test.ini"), TRUE);
  ASSERT_EQ(stat((dir / "windows/test.ini").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(IniText(), "[defaults]\naol=C:\\x.txt\n");
}

TEST_F(Profile, RefusesWhatWouldBreakTheFile) {
  WriteIni("[s]\nk=v\n");
  for (const char* value : {"two\nlines", "carriage\rreturn"})
    EXPECT_EQ(WritePrivateProfileString("s", "k", value, "test.ini"), FALSE) << value;
  EXPECT_EQ(WritePrivateProfileString("s]x", "k", "v", "test.ini"), FALSE);
  EXPECT_EQ(WritePrivateProfileString("s", "k=x", "v", "test.ini"), FALSE);
  EXPECT_EQ(WritePrivateProfileString("s", "  ", "v", "test.ini"), FALSE);
  EXPECT_EQ(IniText(), "[s]\nk=v\n");
}

// A null value removes a key (every line of it, in every section of that name), a null key
// the whole section; the rest of the file stands as it was. A null key reads the key names.
TEST_F(Profile, RemovesKeysAndSectionsAndListsTheKeyNames) {
  const struct {
    const char* before;
    const char* section;
    const char* key;
    const char* after;
  } cases[] = {
      {"[d]\nbase=c:\\p\nhelp=c:\\p\nlast_import=c:\\q\n", "d", "base",
       "[d]\nhelp=c:\\p\nlast_import=c:\\q\n"},
      {"; mine\n[D]\r\nBASE=1\r\n[x]\r\nbase=2\r\n[d]\r\nbase=3\r\n", "d", "base",
       "; mine\n[D]\r\n[x]\r\nbase=2\r\n[d]\r\n"},
      {"[d]\nhelp=1\n", "d", "base", "[d]\nhelp=1\n"},
      {"[a]\nk=1\n; about d\n[d]\nhelp=1\n\n[b]\nk=2\n", "d", nullptr, "[a]\nk=1\n; about d\n[b]\nk=2\n"},
      {"[a]\nk=1\n", "d", nullptr, "[a]\nk=1\n"},
  };
  for (const auto& c : cases) {
    WriteIni(c.before);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, nullptr, "test.ini"), TRUE) << c.before;
    EXPECT_EQ(IniText(), c.after) << c.before;
  }
  std::filesystem::remove_all(dir / "windows");
  EXPECT_EQ(WritePrivateProfileString("s", "k", nullptr, "test.ini"), TRUE);
  EXPECT_FALSE(std::filesystem::exists(dir / "windows")) << "nothing is made to remove nothing";

  WriteIni("[d]\nbase=1\nHelp=2\nbase=3\n[e]\nx=4\n");
  char names[32];
  EXPECT_EQ(GetPrivateProfileString("d", nullptr, "", names, sizeof names, "test.ini"), 10);
  EXPECT_EQ(std::string(names, 11), std::string("base\0Help\0", 11));
  EXPECT_EQ(GetPrivateProfileString("d", nullptr, "", names, 8, "test.ini"), 6)
      << "whole names only, and the size less two";
  EXPECT_EQ(std::string(names, 6), std::string("base\0\0", 6));
  EXPECT_EQ(GetPrivateProfileString("d", nullptr, "", names, 2, "test.ini"), 0)
      << "a buffer too small for any name";
  WriteIni("[s]\nabc=1\n");
  char room[6] = {'x', 'x', 'x', 'x', '!', '!'};
  EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", room, 4, "test.ini"), 2) << "abc and its NULs need 5";
  EXPECT_EQ(room[4], '!') << "nothing written past the buffer";
  EXPECT_EQ(GetPrivateProfileString("none", nullptr, "", names, sizeof names, "test.ini"), 0);
  EXPECT_EQ(std::string(names, 2), std::string("\0\0", 2));
}

TEST_F(Profile, FindsTheWindowsDirectoryAndDosPaths) {
  unsetenv("WIN16_WINDOWS_DIR");
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  EXPECT_EQ(win16::WindowsDirectory(), (dir / "config/pricemill").string());
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(win16::WindowsDirectory(), (dir / ".config/pricemill").string());
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", "prcmil.ini"), TRUE);
  EXPECT_EQ(ReadFileBytes(dir / ".config/pricemill/prcmil.ini"), "[s]\nk=v\n");
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", "T:\\Other\\MY.INI"), FALSE);  // no folder
  dir.Write("Other/my.ini", "[S]\nK=found\n");
  char buffer[16];
  GetPrivateProfileString("s", "k", "", buffer, sizeof buffer, "t:\\OTHER\\My.Ini");
  EXPECT_STREQ(buffer, "found");
}

TEST_F(Profile, KeepsLinksAndModes) {
  dir.Write("elsewhere/kept.ini", "[s]\nk=v\n");
  std::filesystem::create_directories(dir / "windows");
  std::filesystem::create_symlink(dir / "elsewhere/kept.ini", dir / "windows/test.ini");
  chmod((dir / "elsewhere/kept.ini").c_str(), 0640);
  EXPECT_EQ(WritePrivateProfileString("s", "k", "w", "test.ini"), TRUE);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "windows/test.ini"));
  EXPECT_EQ(ReadFileBytes(dir / "elsewhere/kept.ini"), "[s]\nk=w\n");
  struct stat st;
  ASSERT_EQ(stat((dir / "elsewhere/kept.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Profile, TwoProgramsWritingAtOnceLoseNothing) {
  // Each process writes its own key many times; at the end both last values are there and
  // every line of the file is whole.
  WriteIni("; shared by two writers\n[defaults]\n");
  constexpr int kWrites = 300;
  const auto writer = [](const char* key) {
    for (int i = 1; i <= kWrites; ++i) {
      if (!WritePrivateProfileString("defaults", key, ("value " + std::to_string(i)).c_str(), "test.ini"))
        _exit(1);
      char buffer[64];  // a reader in between always finds a whole file
      GetPrivateProfileString("defaults", key, "", buffer, sizeof buffer, "test.ini");
      if (std::string(buffer) != "value " + std::to_string(i)) _exit(2);
    }
    _exit(0);
  };
  const pid_t first = fork();
  if (first == 0) writer("aol");
  const pid_t second = fork();
  if (second == 0) writer("dowjones");
  int status1 = -1, status2 = -1;
  waitpid(first, &status1, 0);
  waitpid(second, &status2, 0);
  EXPECT_TRUE(WIFEXITED(status1) && WEXITSTATUS(status1) == 0) << status1;
  EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << status2;
  // Whichever wrote first added its key first.
  const std::string text = IniText();
  EXPECT_TRUE(text == "; shared by two writers\n[defaults]\naol=value 300\ndowjones=value 300\n" ||
              text == "; shared by two writers\n[defaults]\ndowjones=value 300\naol=value 300\n")
      << text;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "windows"))
    EXPECT_TRUE(entry.path().filename() == "test.ini" || entry.path().filename() == "test.ini.lock")
        << "left behind: " << entry.path();
}

}  // namespace
