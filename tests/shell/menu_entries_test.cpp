// Program Manager's menu files as the desktop reads them: every file passes the desktop's
// own validator, an item's Exec line parsed by the Desktop Entry rules runs the program
// whatever its folder's name holds, and no name reaches outside the menu's folders.
#include "platform/shell/menu_entries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;
namespace menu = win16::menu;

namespace {

class MenuEntries : public ::testing::Test {
 protected:
  MenuEntries() {
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  }
  ~MenuEntries() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  std::string Value(const fs::path& file, const std::string& key) {
    const std::string text = ReadFileBytes(file);
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t begin = at + key.size() + 2;
    return text.substr(begin, text.find('\n', begin) - begin);
  }
  ScratchDir scratch;
};

// An Exec value as the Desktop Entry rules read it: first the string escapes, then the
// arguments, quoted ones with their backslash escapes, and %% as %.
std::vector<std::string> ParseExec(const std::string& value) {
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      s += value[i];
    }
  }
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      arg += '%', ++i, inArg = true;
    } else if (quoted) {
      if (c == '\\' && i + 1 < s.size()) arg += s[++i];
      else if (c == '"') quoted = false;
      else arg += c;
    } else if (c == '"') {
      quoted = inArg = true;
    } else if (c == ' ') {
      if (inArg) args.push_back(arg), arg.clear(), inArg = false;
    } else {
      arg += c, inArg = true;
    }
  }
  if (inArg) args.push_back(arg);
  return args;
}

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
  EXPECT_EQ(Value(scratch / "data/applications/pricemill-pricemill-read-me.desktop", "Icon"), "text-x-generic");
  EXPECT_EQ(Value(scratch / "data/applications/pricemill-pricemill-pricemill-1-6.desktop", "Icon"), "application-x-executable");
}

TEST_F(MenuEntries, ExecRunsTheProgramWhateverItsFolderHolds) {
  for (const std::string folder : {"plain", "my prices, 1996", "a \"quote\" and $HOME", "back\\slash % 100 `x`"}) {
    SCOPED_TRACE(folder);
    const fs::path program = scratch / folder / "prcmil.exe";
    const fs::path marker = scratch / "ran";
    fs::remove(marker);
    scratch.Write(folder + "/prcmil.exe", "#!/bin/sh\necho \"$0\" > \"" + marker.string() + "\"\n");
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(menu::CreateGroup("Pricemill"));
    ASSERT_TRUE(menu::AddItem("Pricemill", "Pricemill 1.6", program.string(), {}));
    const std::vector<std::string> argv = ParseExec(Value(scratch / "data/applications/pricemill-pricemill-pricemill-1-6.desktop", "Exec"));
    ASSERT_EQ(argv.size(), 1u);
    EXPECT_EQ(argv[0], program.string());
    const ProcessResult result = RunProcess(argv[0], {}, {});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(marker), program.string() + "\n");
  }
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
  EXPECT_EQ(written, (std::vector<std::string>{"config/menus/applications-merged/pricemill-escape.menu",
                                               "data/applications/pricemill-escape-a-b.desktop",
                                               "data/desktop-directories/pricemill-escape.directory"}));
  EXPECT_EQ(menu::SafeName("Read Me"), "read-me");
  EXPECT_EQ(menu::SafeName("Pricemill 1.6"), "pricemill-1-6");
}

}  // namespace
