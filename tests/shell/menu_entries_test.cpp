// Program Manager's menu files as the desktop reads them: every file passes the desktop's
// own validator, an item's Exec line parsed by the Desktop Entry rules runs the program
// whatever its folder's name holds, and no name reaches outside the menu's folders.
#include "platform/shell/menu_entries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/desktop_entry.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;
namespace menu = win16::menu;

namespace {

class MenuEntries : public ::testing::Test {
 protected:
  MenuEntries() { ScratchUser::In(scratch.path()).Enter(); }
  std::string Value(const fs::path& file, const std::string& key) {
    return desktop_entry::RawValue(ReadFileBytes(file), key);
  }
  ScratchDir scratch;
};

using desktop_entry::ParseExec;

TEST_F(MenuEntries, EveryFileWrittenPassesTheDesktopsValidator) {
  scratch.Write("prcmil/prcmil.exe", "#!/bin/sh\n");
  fs::permissions(scratch / "prcmil/prcmil.exe", fs::perms::owner_all);
  scratch.Write("prcmil/readme.txt", "read me");
  ASSERT_TRUE(menu::CreateGroup("Pricemill"));
  ASSERT_TRUE(menu::AddItem("Pricemill", "Pricemill 1.6", (scratch / "prcmil/prcmil.exe").string(), {}));
  ASSERT_TRUE(menu::AddItem("Pricemill", "Read Me", (scratch / "prcmil/readme.txt").string(), {}));
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(scratch / "data"))
    if (e.path().extension() == ".desktop" || e.path().extension() == ".directory") files.push_back(e.path());
  ASSERT_EQ(files.size(), 3u);
  for (const fs::path& file : files) {
    const ProcessResult result = RunProcess("/usr/bin/desktop-file-validate", {file.string()}, {});
    EXPECT_EQ(result.exitStatus, 0) << file << result.out << result.err;
    EXPECT_EQ(result.out + result.err, "") << file;
  }
  EXPECT_EQ(Value(scratch / "data/applications/pricemill-pricemill--read-me.desktop", "Icon"),
            "text-x-generic");
  EXPECT_EQ(Value(scratch / "data/applications/pricemill-pricemill--pricemill-1.6.desktop", "Icon"),
            "application-x-executable");
}

// Each folder name through the Desktop Entry rules (ParseExec), through the validator and
// through GLib's launcher (`gio launch`, as GNOME and Xfce start entries): each starts the
// program in that folder, and nothing else.
TEST_F(MenuEntries, ExecRunsTheProgramWhateverItsFolderHolds) {
  const fs::path marker = scratch / "ran";
  const std::string entry =
      (scratch / "data/applications/pricemill-pricemill--pricemill-1.6.desktop").string();
  for (const std::string folder : {"plain", "my prices, 1996", "a \"quote\" and $HOME",
                                   "back\\slash % 100 `x`", "100%", "a=b", "it's; (x) [y]", "o'brien",
                                   "pr\xC3\xA9"
                                   "cmil"}) {
    SCOPED_TRACE(folder);
    const fs::path program = scratch / folder / "prcmil.exe";
    scratch.Write(folder + "/prcmil.exe", "#!/bin/sh\necho \"$0\" > \"" + marker.string() + "\"\n");
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(menu::CreateGroup("Pricemill"));
    ASSERT_TRUE(menu::AddItem("Pricemill", "Pricemill 1.6", program.string(), {}));

    const ProcessResult valid = RunProcess("/usr/bin/desktop-file-validate", {entry}, {});
    EXPECT_EQ(valid.exitStatus, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out + valid.err, "");

    fs::remove(marker);
    const std::vector<std::string> argv = ParseExec(Value(entry, "Exec"));
    ASSERT_FALSE(argv.empty());
    const ProcessResult run = RunProcess(argv[0][0] == '/' ? argv[0] : "/bin/" + argv[0],
                                         std::vector<std::string>(argv.begin() + 1, argv.end()), {});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(marker), program.string() + "\n") << Value(entry, "Exec");

    fs::remove(marker);
    const ProcessResult launched = RunProcess("/usr/bin/gio", {"launch", entry}, {});
    EXPECT_EQ(launched.exitStatus, 0) << launched.err;
    for (int waited = 0; waited < 100 && !fs::exists(marker); ++waited) usleep(20000);  // it runs detached
    usleep(20000);
    EXPECT_EQ(ReadFileBytes(marker), program.string() + "\n") << Value(entry, "Exec");
  }
}

// Names that the menu's files cannot carry are refused; names that differ give files that
// differ, however alike their safe forms look.
TEST_F(MenuEntries, IllFormedNamesAreRefusedAndDistinctNamesKeepDistinctFiles) {
  scratch.Write("doc.txt", "x");
  const std::string doc = (scratch / "doc.txt").string();
  for (const std::string& bad : std::vector<std::string>{"line\nbreak", "tab\there", std::string("nul\0x", 5),
                                                         "latin1 \xE9t\xE9", "cut \xC3"}) {
    EXPECT_FALSE(menu::CreateGroup(bad));
    EXPECT_FALSE(menu::AddItem("Pricemill", bad, doc, {}));
  }
  // A group whose item is refused is no folder of the menu: neither its merge file nor its
  // looks are left behind.
  ASSERT_TRUE(menu::CreateGroup("Pricemill"));
  EXPECT_FALSE(fs::exists(scratch / "config/menus/applications-merged/pricemill-pricemill.menu"))
      << "no folder before its first item";
  EXPECT_FALSE(menu::AddItem("Pricemill", "Read Me", "relative/doc.txt", {})) << "only absolute paths";
  EXPECT_FALSE(fs::exists(scratch / "config/menus/applications-merged/pricemill-pricemill.menu"));
  EXPECT_FALSE(fs::exists(scratch / "data/desktop-directories/pricemill-pricemill.directory"));

  ASSERT_TRUE(menu::CreateGroup("Pricemill"));
  const std::vector<std::string> names = {"a'b", "a;b", "a\\b", "a b",  "a-b",
                                          "a_b", "a.b", "ab",   "a  b", " ab"};
  for (const std::string& name : names) ASSERT_TRUE(menu::AddItem("Pricemill", name, doc, {})) << name;
  std::set<std::string> seen;
  for (const auto& e : fs::directory_iterator(scratch / "data/applications"))
    if (e.path().extension() == ".desktop") seen.insert(Value(e.path(), "Name"));
  EXPECT_EQ(seen.size(), names.size());
  // Groups that look alike keep their items apart too.
  ASSERT_TRUE(menu::CreateGroup("a b"));
  ASSERT_TRUE(menu::AddItem("a b", "c", doc, {}));
  ASSERT_TRUE(menu::CreateGroup("a"));
  ASSERT_TRUE(menu::AddItem("a", "b c", doc, {}));
  ASSERT_TRUE(menu::CreateGroup("a b"));  // made again: only its own items go
  EXPECT_TRUE(fs::exists(scratch / "data/applications" / ("pricemill-a--b-c.desktop")));
}

// Making a group afresh removes its own old items and nobody else's: not those of a group
// whose name begins with its name.
TEST_F(MenuEntries, CreatingAGroupAgainRemovesItsOwnItemsOnly) {
  scratch.Write("doc.txt", "x");
  const std::string doc = (scratch / "doc.txt").string();
  for (const char* group : {"Pricemill", "Pricemill2", "Pricemill 2", "G", "G 2"}) {
    ASSERT_TRUE(menu::CreateGroup(group));
    ASSERT_TRUE(menu::AddItem(group, "Old", doc, {})) << group;
  }
  ASSERT_TRUE(menu::CreateGroup("Pricemill"));
  ASSERT_TRUE(menu::CreateGroup("G"));
  std::set<std::string> items;
  for (const auto& e : fs::directory_iterator(scratch / "data/applications"))
    if (e.path().extension() == ".desktop") items.insert(e.path().filename().string());
  EXPECT_EQ(items,
            (std::set<std::string>{"pricemill-pricemill2--old.desktop", "pricemill-pricemill-2--old.desktop",
                                   "pricemill-g-2--old.desktop"}));
}

TEST_F(MenuEntries, NamesStayInsideTheMenusFolders) {
  scratch.Write("doc.txt", "x");
  ASSERT_TRUE(menu::CreateGroup("../../escape"));
  ASSERT_TRUE(menu::AddItem("../../escape", "a/../../b", (scratch / "doc.txt").string(), {}));
  std::vector<std::string> written;  // the desktop's own cache aside
  for (const auto& e : fs::recursive_directory_iterator(scratch.path()))
    if (e.is_regular_file() && e.path().filename() != "doc.txt" && e.path().filename() != "mimeinfo.cache")
      written.push_back(fs::relative(e.path(), scratch.path()).string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written,
            (std::vector<std::string>{"config/menus/applications-merged/pricemill-.._2f.._2fescape.menu",
                                      "data/applications/pricemill-.._2f.._2fescape--a_2f.._2f.._2fb.desktop",
                                      "data/desktop-directories/pricemill-.._2f.._2fescape.directory"}));
  EXPECT_EQ(menu::SafeName("Read Me"), "read-me");
  EXPECT_EQ(menu::SafeName("Pricemill 1.6"), "pricemill-1.6");
}

}  // namespace
