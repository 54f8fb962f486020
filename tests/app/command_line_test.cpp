// The unattended conversion, end to end: the built prcmil run with a scratch home and no
// display, as a user would run it from a shell or a script.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "converter/app/command_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/subprocess.h"

namespace {

const std::string kAolFile = "h1\nh2\nh3\nIBM\tINTL BUS MACH\t100 1/2\t+1/4\n";
const std::string kCisFile = "ibm 12345 101.25 99.5 100.75\n";
const std::string kDowFile = "Issue\nIBM 100.25\n";

std::string Record(const std::string& ticker, const std::string& price, const std::string& date) {
  return "\"" + ticker + "\"," + price + ",\"" + date + "\",\"   \"\r\n";
}

// An X display that takes calls and never answers them: the listening end of the local
// server's socket (under its abstract name, the first one tried) for display `number`.
class SilentDisplay {
 public:
  explicit SilentDisplay(int number) {
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    listening_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(socket_, 8) == 0;
  }
  ~SilentDisplay() { close(socket_); }
  bool listening() const { return listening_; }
  // True when somebody has called the display since it was made.
  bool WasCalled() {
    const int call = accept(socket_, nullptr, nullptr);
    if (call < 0) return false;
    close(call);
    return true;
  }

 private:
  int socket_;
  bool listening_ = false;
};

struct Case {
  std::string commandLine;  // split at blanks into arguments
  int exitStatus;
  std::string message;      // what standard error says, after "Pricemill: "
  const char* csvFile;      // the CSV expected, relative to the home directory
  std::string csv;
  std::string settings;     // prcmil.ini afterwards
};

class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    home.Write("waol/prices.txt", kAolFile);
    home.Write("cserve/prices.txt", kCisFile);
    home.Write("djones/prices.txt", kDowFile);
  }
  ProcessResult Run(const std::string& commandLine) {
    std::vector<std::string> arguments;
    for (size_t at = 0; at < commandLine.size();) {
      const size_t blank = commandLine.find(' ', at);
      const size_t end = blank == std::string::npos ? commandLine.size() : blank;
      arguments.push_back(commandLine.substr(at, end - at));
      at = end + 1;
    }
    return RunProcess(PRCMIL, arguments,
                      {{"HOME", home.path().string()}, {"WIN16_WINDOWS_DIR", (home / "windows").string()}});
  }
  std::string Settings() { return ReadFileBytes(home / "windows/prcmil.ini"); }

  ScratchDir home;
};

TEST_F(CommandLine, ConvertsOrSaysExactlyOneThing) {
  const std::string bad = "Bad command line option format.  See Online Help for details.";
  const std::string date = "Invalid date specified on command line";
  const std::string type = "Unrecognized conversion type specified on command line";
  const std::string failed = "File either does not exist or conversion failed";
  const Case cases[] = {
      {"aol 1 15 96 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/96"),
       "[defaults]\naol=C:\\WAOL\\PRICES.TXT\n"},
      {"AOL 1 15 1996 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/96"),
       "[defaults]\naol=C:\\WAOL\\PRICES.TXT\n"},
      {"AOL 1 15 2000 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/0"),
       "[defaults]\naol=C:\\WAOL\\PRICES.TXT\n"},
      {"CIS 2 29 1996 c:\\cserve\\prices.txt", 0, "", "cserve/prices.csv", Record("IBM", "100.750", "2/29/96"),
       "[defaults]\ncompuserve=C:\\CSERVE\\PRICES.TXT\n"},
      {"DOW 1 15 1900 c:\\djones\\prices.txt", 0, "", "djones/prices.csv", Record("IBM", "100.250", "1/15/1900"),
       "[defaults]\ndowjones=C:\\DJONES\\PRICES.TXT\n"},
      {"/dowjones 1 15 96 c:\\djones\\prices.txt", 0, "", "djones/prices.csv", Record("IBM", "100.250", "1/15/96"),
       "[defaults]\ndowjones=C:\\DJONES\\PRICES.TXT\n"},
      {"-dow 1 15 96 c:\\djones\\prices.txt more words", 0, "", "djones/prices.csv",
       Record("IBM", "100.250", "1/15/96"), "[defaults]\ndowjones=C:\\DJONES\\PRICES.TXT\n"},
      {"aolcis 1 15 96 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/96"),
       "[defaults]\naol=C:\\WAOL\\PRICES.TXT\n"},
      // Failures: one message each, and the settings as the message says.
      {"AOL 1 15 0 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"AOL 1 15 00 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"CIS 2 29 1900 c:\\cserve\\prices.txt", 1, date, nullptr, "", ""},
      {"AOL 1/15/96 c:\\x.txt", 1, bad, nullptr, "", ""},
      {"aol 1 15 96", 1, bad, nullptr, "", ""},
      {"aol", 1, bad, nullptr, "", ""},
      {"FOO 13 1 96 c:\\x.txt", 1, date, nullptr, "", ""},
      {"FOO 1 15 96 c:\\x.txt", 1, type, nullptr, "", ""},
      {"compuserve 1 15 96 c:\\cserve\\prices.txt", 1, type, nullptr, "", ""},
      {"aol 1 15 96 c:\\nowhere.txt", 1, failed, nullptr, "", "[defaults]\naol=C:\\NOWHERE.TXT\n"},
      // A type word beyond its 127 characters is cut: the AOL after them is not seen.
      {std::string(130, 'X') + "AOL 1 15 96 c:\\waol\\prices.txt", 1, type, nullptr, "", ""},
      // A command line beyond 255 characters is refused whole, not cut to another path:
      // nothing is converted and nothing stored. 255 characters still fit.
      {"aol 1 15 96 c:\\waol\\prices.txt " + std::string(300 - 31, 'x'), 1, bad, nullptr, "", ""},
      {"aol 1 15 96 c:\\waol\\prices.txt " + std::string(256 - 31, 'x'), 1, bad, nullptr, "", ""},
      {"aol 1 15 96 c:\\waol\\prices.txt " + std::string(255 - 31, 'x'), 0, "", "waol/prices.csv",
       Record("IBM", "100.500", "1/15/96"), "[defaults]\naol=C:\\WAOL\\PRICES.TXT\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(home / "windows");
    for (const char* csv : {"waol/prices.csv", "cserve/prices.csv", "djones/prices.csv"})
      std::filesystem::remove(home / csv);
    const ProcessResult result = Run(c.commandLine);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.commandLine;
    EXPECT_EQ(result.err, c.message.empty() ? "" : "Pricemill: " + c.message + "\n") << c.commandLine;
    EXPECT_EQ(result.out, "") << c.commandLine;
    if (c.csvFile) {
      EXPECT_EQ(ReadFileBytes(home / c.csvFile), c.csv) << c.commandLine;
    }
    EXPECT_EQ(Settings(), c.settings) << c.commandLine;
  }
}

TEST_F(CommandLine, TakesHostPathsAndKeepsTheOtherProposals) {
  home.Write("windows/prcmil.ini", "[defaults]\naol=c:\\mine\\aol.txt\ndowjones=c:\\old.txt\n");
  home.Write("Quotes/Prices.txt", kDowFile);
  // The whole command line is upper-cased, so the path is found whatever its case.
  const std::string path = (home / "quotes/prices.txt").string();
  ASSERT_LE(path.size(), 48u) << "the temporary folder's name is too long for this test";
  const ProcessResult result = Run("dow 1 15 1996 " + path);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(home / "Quotes/prices.csv"), Record("IBM", "100.250", "1/15/96"));
  std::string stored = path;
  for (char& ch : stored) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Settings(), "[defaults]\naol=c:\\mine\\aol.txt\ndowjones=" + stored + "\n");
}

TEST_F(CommandLine, ASuccessfulConversionNeverTouchesTheDisplay) {
  // Neither the window system nor the check whether a display is there may call it.
  SilentDisplay display(4242);
  ASSERT_TRUE(display.listening());
  const ProcessResult result = RunProcess(
      PRCMIL, {"dow", "1", "15", "96", "c:\\djones\\prices.txt"},
      {{"HOME", home.path().string()}, {"WIN16_WINDOWS_DIR", (home / "windows").string()}, {"DISPLAY", ":4242"}},
      {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(home / "djones/prices.csv"), Record("IBM", "100.250", "1/15/96"));
  EXPECT_FALSE(display.WasCalled());
}

TEST_F(CommandLine, ADisplayThatDoesNotAnswerCountsAsNone) {
  // A DISPLAY left over from an ended session: the message still reaches the user.
  for (const char* gone : {":4243", "unix:4243.0", "localhost:4243"}) {
    const ProcessResult result = RunProcess(
        PRCMIL, {"bogus"},
        {{"HOME", home.path().string()}, {"WIN16_WINDOWS_DIR", (home / "windows").string()}, {"DISPLAY", gone}},
        {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(result.exitStatus, 1) << gone;
    EXPECT_EQ(result.err, "Pricemill: Bad command line option format.  See Online Help for details.\n") << gone;
  }
}

TEST_F(CommandLine, WithoutArgumentsAndWithoutADisplayItEnds) {
  const ProcessResult result = Run("");
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_NE(result.err.find("prcmil aol 1 15 1996"), std::string::npos) << result.err;
}

TEST(ReadCommandLineFields, ReadsLikeScanf) {
  const struct { const char* text; int count; const char* type; int month, day, year; const char* path; } cases[] = {
      {"AOL 1 15 1996 C:\\X.TXT", 5, "AOL", 1, 15, 1996, "C:\\X.TXT"},
      {"  AOL\t+1\n-15 \v 70000  P  rest", 5, "AOL", 1, -15, 4464, "P"},
      {"AOL 1/15/96 C:\\X", 2, "AOL", 1, 0, 0, ""},
      {"AOL 1 15 96", 4, "AOL", 1, 15, 96, ""},
      {"AOL - 15 96 X", 1, "AOL", 0, 0, 0, ""},
      {"", 0, "", 0, 0, 0, ""},
      {"   ", 0, "", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    CommandLineFields fields{};
    EXPECT_EQ(ReadCommandLineFields(c.text, fields), c.count) << c.text;
    EXPECT_STREQ(fields.typeWord, c.type) << c.text;
    EXPECT_EQ(fields.month, c.month) << c.text;
    EXPECT_EQ(fields.day, c.day) << c.text;
    EXPECT_EQ(fields.year, c.year) << c.text;
    EXPECT_STREQ(fields.sourcePath, c.path) << c.text;
  }
  CommandLineFields fields{};
  const std::string longWord = std::string(200, 'W') + " 1 2 3 P";
  EXPECT_EQ(ReadCommandLineFields(longWord.c_str(), fields), 5);
  EXPECT_EQ(std::string(fields.typeWord), std::string(127, 'W'));
}

}  // namespace
