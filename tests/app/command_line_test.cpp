// The unattended conversion, end to end: the built prcmil run with a scratch home and no
// display, as a user would run it from a shell or a script.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "converter/app/command_line.h"
#include "platform/kernel/text.h"
#include "platform/testing/testing.h"
#include "platform/user/resource_table.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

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
  int fd() const { return socket_; }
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

// Standard error's lines for a message: each line after "Pricemill: ".
std::string EachLineAfterCaption(const std::string& message) {
  std::string lines;
  for (size_t at = 0; at < message.size();) {
    const size_t end = std::min(message.find('\n', at), message.size());
    lines += "Pricemill: " + message.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return lines;
}

struct Case {
  std::string commandLine;  // split at blanks into arguments
  int exitStatus;
  std::string message;  // what standard error says, each line after "Pricemill: "
  const char* csvFile;  // the CSV expected, relative to the home directory
  std::string csv;
  std::string settings;  // prcmil.ini afterwards
};

class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    home.Write("waol/prices.txt", kAolFile);
    home.Write("cserve/prices.txt", kCisFile);
    home.Write("djones/prices.txt", kDowFile);
    home.Write("cours/\xC3\xA9t\xC3\xA9.txt", kAolFile);  // cours/été.txt: names are UTF-8
  }
  // The scratch user's environment for a converter process, and `more`.
  std::map<std::string, std::string> User(std::map<std::string, std::string> more = {}) const {
    more.merge(ScratchUser::AtHome(home.path()).Variables());
    return more;
  }
  ProcessResult Run(const std::string& commandLine) {
    return RunProcess(PRCMIL, win16::SplitAtSpaces(commandLine), User());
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
       "[defaults]\naol=c:\\waol\\prices.txt\n"},
      {"AOL 1 15 1996 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/96"),
       "[defaults]\naol=c:\\waol\\prices.txt\n"},
      {"AOL 1 15 2000 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/0"),
       "[defaults]\naol=c:\\waol\\prices.txt\n"},
      {"CIS 2 29 1996 c:\\cserve\\prices.txt", 0, "", "cserve/prices.csv",
       Record("IBM", "100.750", "2/29/96"), "[defaults]\ncompuserve=c:\\cserve\\prices.txt\n"},
      {"DOW 1 15 1900 c:\\djones\\prices.txt", 0, "", "djones/prices.csv",
       Record("IBM", "100.250", "1/15/1900"), "[defaults]\ndowjones=c:\\djones\\prices.txt\n"},
      {"/dowjones 1 15 96 C:\\DJONES\\PRICES.TXT", 0, "", "djones/prices.csv",
       Record("IBM", "100.250", "1/15/96"), "[defaults]\ndowjones=C:\\DJONES\\PRICES.TXT\n"},
      {"--dowjones 1 15 96 c:\\djones\\prices.txt", 0, "", "djones/prices.csv",
       Record("IBM", "100.250", "1/15/96"), "[defaults]\ndowjones=c:\\djones\\prices.txt\n"},
      // Words after the file are ignored, but never without a word.
      {"-dow 1 15 96 c:\\djones\\prices.txt more words", 0,
       "the words after the file are ignored: more words", "djones/prices.csv",
       Record("IBM", "100.250", "1/15/96"), "[defaults]\ndowjones=c:\\djones\\prices.txt\n"},
      {"aolcis 1 15 96 c:\\waol\\prices.txt", 0, "", "waol/prices.csv", Record("IBM", "100.500", "1/15/96"),
       "[defaults]\naol=c:\\waol\\prices.txt\n"},
      {"aol 1 15 96 c:\\cours\\\xC3\xA9t\xC3\xA9.txt", 0, "", "cours/\xC3\xA9t\xC3\xA9.csv",
       Record("IBM", "100.500", "1/15/96"), "[defaults]\naol=c:\\cours\\\xC3\xA9t\xC3\xA9.txt\n"},
      // Failures: one message each, and the settings as the message says.
      {"AOL 1 15 0 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"AOL 1 15 00 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"CIS 2 29 1900 c:\\cserve\\prices.txt", 1, date, nullptr, "", ""},
      // A number that 16 bits cannot hold is no date, never one wrapped into range.
      {"AOL 1 15 65637 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"AOL 65537 1 96 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"AOL 1 -65521 96 c:\\waol\\prices.txt", 1, date, nullptr, "", ""},
      {"AOL 1/15/96 c:\\x.txt", 1, bad, nullptr, "", ""},
      {"aol 1 15 96", 1, bad, nullptr, "", ""},
      {"aol", 1, bad, nullptr, "", ""},
      {"FOO 13 1 96 c:\\x.txt", 1, date, nullptr, "", ""},
      {"FOO 1 15 96 c:\\x.txt", 1, type, nullptr, "", ""},
      {"compuserve 1 15 96 c:\\cserve\\prices.txt", 1, type, nullptr, "", ""},
      {"aol 1 15 96 c:\\nowhere.txt", 1, failed + "\nc:\\nowhere.txt: no such file", nullptr, "",
       "[defaults]\naol=c:\\nowhere.txt\n"},
      // A type word beyond its 127 characters is cut: the AOL after them is not seen.
      {std::string(130, 'X') + "AOL 1 15 96 c:\\waol\\prices.txt", 1, type, nullptr, "", ""},
      // A command line beyond 1023 characters is refused whole, not cut to another path:
      // nothing is converted and nothing stored. 1023 characters still fit.
      {"aol 1 15 96 c:\\" + std::string(1100, 'x'), 1,
       failed + "\nc:\\" + std::string(57, 'x') + "\u2026: the path is too long (more than 1023 bytes)",
       nullptr, "", ""},
      {"aol 1 15 96 c:\\" + std::string(1011, 'x'), 1,
       bad + "\nThe command line is too long (more than 1023 bytes).", nullptr, "", ""},
      {"aol 1 15 96 c:\\" + std::string(1008, 'x'), 1,
       failed + "\nc:\\" + std::string(1008, 'x') + ": no such file", nullptr, "",
       "[defaults]\naol=c:\\" + std::string(1008, 'x') + "\n"},
  };
  const char* const csvs[] = {"waol/prices.csv", "cserve/prices.csv", "djones/prices.csv"};
  for (const Case& c : cases) {
    std::filesystem::remove_all(home / "windows");
    for (const char* csv : csvs) std::filesystem::remove(home / csv);
    const ProcessResult result = Run(c.commandLine);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.commandLine;
    EXPECT_EQ(result.err, EachLineAfterCaption(c.message)) << c.commandLine;
    EXPECT_EQ(result.out, "") << c.commandLine;
    // The one CSV the case names, as it says; no other.
    for (const char* csv : csvs)
      EXPECT_EQ(std::filesystem::exists(home / csv), c.csvFile && std::string(c.csvFile) == csv)
          << c.commandLine << ": " << csv;
    EXPECT_EQ(c.csvFile ? ReadFileBytes(home / c.csvFile) : std::string(), c.csv) << c.commandLine;
    EXPECT_EQ(Settings(), c.settings) << c.commandLine;
  }
}

TEST_F(CommandLine, TakesHostPathsAndKeepsTheOtherProposals) {
  home.Write("windows/prcmil.ini", "[defaults]\naol=c:\\mine\\aol.txt\ndowjones=c:\\old.txt\n");
  home.Write("Quotes/Prices.txt", kDowFile);
  // A name is found whatever its case, and remembered whole, in DOS form and as written.
  const std::string path = (home / "quotes/prices.txt").string();
  const ProcessResult result = Run("dow 1 15 1996 " + path);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(home / "Quotes/prices.csv"), Record("IBM", "100.250", "1/15/96"));
  EXPECT_EQ(Settings(), "[defaults]\naol=c:\\mine\\aol.txt\ndowjones=C:\\quotes\\prices.txt\n");
}

TEST_F(CommandLine, ASuccessfulConversionNeverTouchesTheDisplay) {
  // Neither the window system nor the check whether a display is there may call it.
  SilentDisplay display(4242);
  ASSERT_TRUE(display.listening());
  const ProcessResult result =
      RunProcess(PRCMIL, {"dow", "1", "15", "96", "c:\\djones\\prices.txt"}, User({{"DISPLAY", ":4242"}}),
                 {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(home / "djones/prices.csv"), Record("IBM", "100.250", "1/15/96"));
  EXPECT_FALSE(display.WasCalled());
}

// --help and --version, as the only argument, answer on standard output and end with 0,
// whether or not there is a display, and never call it.
TEST_F(CommandLine, AnswersAShellUsersQuestionsAndNeverCallsTheDisplay) {
  SilentDisplay display(4247);  // a number no other test calls
  ASSERT_TRUE(display.listening());
  const std::map<std::string, std::string> withDisplay = User({{"DISPLAY", ":4247"}});
  const std::map<std::string, std::string> without = User();
  const std::string version = "prcmil (Pricemill) 1.6\n";
  for (const auto* set : {&withDisplay, &without}) {
    for (const char* question : {"--help", "-h", "--version", "-V"}) {
      SCOPED_TRACE(std::string(question) + (set == &withDisplay ? " with a display" : " without one"));
      const ProcessResult result =
          RunProcess(PRCMIL, {question}, *set, {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(result.err, "");
      if (question[1] == 'V' || question[2] == 'v') {
        EXPECT_EQ(result.out, version);
      } else {
        EXPECT_EQ(result.out.rfind("Usage: prcmil [OPTION...] [FORMAT MONTH DAY YEAR FILE...]\n", 0), 0u)
            << result.out;
        EXPECT_NE(result.out.find("  --to=FORM "), std::string::npos) << "the options are listed";
        EXPECT_NE(result.out.find("Settings file: " + (home / "windows/prcmil.ini").string() + "\n"),
                  std::string::npos);
        EXPECT_NE(result.out.find("Help file:     "), std::string::npos);
      }
    }
  }
  EXPECT_FALSE(display.WasCalled());
  EXPECT_FALSE(fs::exists(home / "windows")) << "a question writes no settings";
}

// Next to other words a question is none: before them it is a word of the options, asked
// alone; a short one is a word of the documented command line. An answer that cannot be
// written is a failure.
TEST_F(CommandLine, AQuestionIsAskedAloneAndItsAnswerMustBeWritten) {
  const std::map<std::string, std::string> without = User();
  const ProcessResult notAlone = RunProcess(PRCMIL, {"--help", "aol", "1", "15", "96", "x.txt"}, without);
  EXPECT_EQ(notAlone.exitStatus, 2);
  EXPECT_EQ(notAlone.out, "");
  EXPECT_EQ(notAlone.err, "Pricemill: --help: ask it alone: prcmil --help\n");
  const ProcessResult shortOne = RunProcess(PRCMIL, {"-h", "me"}, without);
  EXPECT_EQ(shortOne.exitStatus, 1) << "not an option: the documented command line, of the wrong form";
  EXPECT_EQ(shortOne.err, "Pricemill: Bad command line option format.  See Online Help for details.\n");
  // An answer that cannot be written is a failure, said on standard error.
  const pid_t child = fork();
  if (child == 0) {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
    execl(PRCMIL, PRCMIL, "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

// From five arguments on, the fifth is the path as the shell gave it, blanks and all; the
// words after it are ignored. A command line given as one argument is read as before.
TEST_F(CommandLine, TakesTheFifthArgumentWholeAsThePath) {
  home.Write("my prices/dow  prices.txt", kDowFile);
  home.Write("my", kAolFile);  // what the first word alone would name
  const struct {
    std::vector<std::string> arguments;
    const char* csv;
  } cases[] = {
      {{"dow", "1", "15", "96", "d:/my prices/dow  prices.txt"}, "my prices/dow  prices.csv"},
      {{"dow", "1", "15", "96", "c:\\my prices\\dow  prices.txt", "and", "more"},
       "my prices/dow  prices.csv"},
      {{"dow", "1", "15", "96", (home / "my prices/dow  prices.txt").string()}, "my prices/dow  prices.csv"},
      {{"dow 1 15 96 c:\\djones\\prices.txt"}, "djones/prices.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    fs::remove(home / c.csv);
    const ProcessResult result =
        RunProcess(PRCMIL, c.arguments, User({{"WIN16_DRIVE_D", home.path().string()}}), kNoDisplay);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(home / c.csv), Record("IBM", "100.250", "1/15/96"));
  }
  EXPECT_FALSE(fs::exists(home / "my.csv")) << "the first word alone was never the path";
}

// The options for today's finance programs: where and in which form the prices go.
TEST_F(CommandLine, OptionsChooseTheFormAndWhereItGoes) {
  const std::map<std::string, std::string> env = User();
  const std::string file = "c:\\djones\\prices.txt";
  const struct {
    std::vector<std::string> options;
    const char* written;
    std::string text;
  } forms[] = {
      {{"--to=ledger"}, "djones/prices.ledger", "P 1996-01-15 IBM 100.250 USD\n"},
      {{"--to=beancount", "--currency=eur"}, "djones/prices.beancount", "1996-01-15 price IBM 100.250 EUR\n"},
      {{"--to=gnucash", "--namespace=NASDAQ"},
       "djones/prices.gnucash.csv",
       "Namespace,Symbol,Price,Date,Currency\n\"NASDAQ\",\"IBM\",100.250,1996-01-15,USD\n"},
      {{"--to=csv", "--output=d:/out/all.csv"}, "out/all.csv", Record("IBM", "100.250", "1/15/96")},
      {{"--output=" + (home / "plain.txt").string()}, "plain.txt", Record("IBM", "100.250", "1/15/96")},
  };
  fs::create_directories(home / "out");
  for (const auto& c : forms) {
    SCOPED_TRACE(c.options.front());
    std::vector<std::string> arguments = c.options;
    for (const char* word : {"dow", "1", "15", "96"}) arguments.push_back(word);
    arguments.push_back(file);
    auto set = env;
    set["WIN16_DRIVE_D"] = home.path().string();
    const ProcessResult result = RunProcess(PRCMIL, arguments, set);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadFileBytes(home / c.written), c.text);
  }
  EXPECT_EQ(Settings(), "[defaults]\ndowjones=c:\\djones\\prices.txt\n") << "the path is proposed as before";
  // The full year of each form: the command line's two-digit years are 19xx.
  for (const auto& [year, written] : std::vector<std::pair<std::string, std::string>>{
           {"96", "1996"}, {"1996", "1996"}, {"2000", "2000"}, {"2005", "2005"}, {"5", "1905"}}) {
    const ProcessResult ledger =
        RunProcess(PRCMIL, {"--to=ledger", "--output=-", "dow", "1", "15", year, file}, env);
    EXPECT_EQ(ledger.out, "P " + written + "-01-15 IBM 100.250 USD\n") << year;
  }

  // The user's names.
  home.Write("names.txt", "# renamed\nIBM INTL.BM\n");
  const ProcessResult named = RunProcess(
      PRCMIL, {"--to=beancount", "--symbols=c:\\names.txt", "--output=-", "dow", "1", "15", "96", file}, env);
  EXPECT_EQ(named.exitStatus, 0) << named.err;
  EXPECT_EQ(named.out, "1996-01-15 price INTL.BM 100.250 USD\n");

  // Into a journal: what it lacks, and a line that says how many.
  home.Write("books/all.ledger", "P 1996-01-15 IBM 1 USD\n");
  const ProcessResult into =
      RunProcess(PRCMIL, {"--to=ledger", "--into=c:\\books\\all.ledger", "dow", "1", "15", "96", file}, env);
  EXPECT_EQ(into.exitStatus, 0);
  EXPECT_EQ(into.err, "Pricemill: c:\\books\\all.ledger: 0 prices added, 1 there already\n");
  EXPECT_EQ(ReadFileBytes(home / "books/all.ledger"), "P 1996-01-15 IBM 1 USD\n");
  const ProcessResult dry = RunProcess(
      PRCMIL, {"--to=ledger", "--into=c:\\books\\new.ledger", "--dry-run", "dow", "1", "15", "96", file},
      env);
  EXPECT_EQ(dry.exitStatus, 0);
  EXPECT_EQ(
      dry.err,
      "Pricemill: c:\\books\\new.ledger: 1 price would be added, 0 there already; nothing was written\n");
  EXPECT_FALSE(fs::exists(home / "books/new.ledger"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "books"), {}), 1) << "no file left behind";

  // To standard output: the prices alone, and no file beside the source.
  fs::remove(home / "djones/prices.ledger");
  const ProcessResult out =
      RunProcess(PRCMIL, {"--to=ledger", "--output=-", "dow", "1", "15", "1996", file}, env);
  EXPECT_EQ(out.exitStatus, 0);
  EXPECT_EQ(out.out, "P 1996-01-15 IBM 100.250 USD\n");
  EXPECT_EQ(out.err, "");
  EXPECT_FALSE(fs::exists(home / "djones/prices.ledger"));

  // Options anywhere before the file, each once; "--" ends them.
  const struct {
    std::vector<std::string> arguments;
    const char* written;
  } placed[] = {
      {{"dow", "--to=ledger", "1", "15", "96", file}, "djones/prices.ledger"},
      {{"dow", "1", "15", "96", "--to=beancount", file}, "djones/prices.beancount"},
      {{"--to=ledger", "--", "dow", "1", "15", "96", file}, "djones/prices.ledger"},
  };
  for (const auto& c : placed) {
    SCOPED_TRACE(c.written);
    fs::remove(home / c.written);
    const ProcessResult result = RunProcess(PRCMIL, c.arguments, env);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(fs::exists(home / c.written));
  }
}

// With options, every word after the year is a file: each converts beside itself (one that
// fails is named and the others still convert), or all go into one output, written only
// when every one converted; the path remembered is the last file's.
TEST_F(CommandLine, WithOptionsEveryWordAfterTheYearIsAFileToConvert) {
  const std::map<std::string, std::string> env = User();
  home.Write("more/second.txt", "Issue    Last\r\nGE    53.5\r\n");
  const std::string first = "c:\\djones\\prices.txt", second = "c:\\more\\second.txt";
  ProcessResult result =
      RunProcess(PRCMIL, {"--to=ledger", "dow", "1", "15", "96", first, "c:\\none.txt", second}, env);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, EachLineAfterCaption(
                            "File either does not exist or conversion failed\nc:\\none.txt: no such file"));
  EXPECT_EQ(ReadFileBytes(home / "djones/prices.ledger"), "P 1996-01-15 IBM 100.250 USD\n");
  EXPECT_EQ(ReadFileBytes(home / "more/second.ledger"), "P 1996-01-15 GE 53.500 USD\n");
  EXPECT_EQ(Settings(), "[defaults]\ndowjones=c:\\more\\second.txt\n");
  // Into one output: in the order given, one GnuCash header.
  result = RunProcess(PRCMIL, {"--to=gnucash", "--output=-", "dow", "1", "15", "96", second, first}, env);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            "Namespace,Symbol,Price,Date,Currency\n\"NYSE\",\"GE\",53.500,1996-01-15,USD\n"
            "\"NYSE\",\"IBM\",100.250,1996-01-15,USD\n");
  // All or nothing: a file that fails leaves the output unwritten.
  home.Write("all.ledger", "earlier");
  result = RunProcess(
      PRCMIL, {"--to=ledger", "--output=c:\\all.ledger", "dow", "1", "15", "96", first, "c:\\none.txt"}, env);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(ReadFileBytes(home / "all.ledger"), "earlier");
  // Into a journal: a price the first file added is held for the second.
  result = RunProcess(
      PRCMIL, {"--to=ledger", "--into=c:\\book.ledger", "dow", "1", "15", "96", first, first, second}, env);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(home / "book.ledger"),
            "P 1996-01-15 IBM 100.250 USD\nP 1996-01-15 GE 53.500 USD\n");
  EXPECT_EQ(result.err, "Pricemill: c:\\book.ledger: 2 prices added, 1 there already\n");
  // Without options the documented command line converts one file, and names the rest.
  result = RunProcess(PRCMIL, {"dow", "1", "15", "96", first, second}, env);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(fs::exists(home / "more/second.csv"));
}

// A wrong option is one line on standard error, status 2, and nothing written, not even the
// settings.
TEST_F(CommandLine, AWrongOptionIsOneLineAndWritesNothing) {
  const std::map<std::string, std::string> env = User();
  const std::string file = "c:\\djones\\prices.txt";
  const struct {
    std::vector<std::string> before, after;
    std::string message;
  } wrong[] = {
      {{"--to=qif"},
       {},
       "Pricemill: --to=qif: no such form; the forms are csv, gnucash, ledger and beancount\n"},
      {{"--to"}, {}, "Pricemill: --to: the option needs a value, as in --to=ledger\n"},
      {{"--currency=US"},
       {},
       "Pricemill: --currency=US: a currency is a code of three letters, such as USD\n"},
      {{"--namespace="},
       {},
       "Pricemill: --namespace=: a namespace is 1 to 40 characters of text, such as NYSE\n"},
      {{"--namespace=" + std::string(41, 'N')},
       {},
       "Pricemill: --namespace=" + std::string(41, 'N') +
           ": a namespace is 1 to 40 characters of text, such as NYSE\n"},
      {{"--namespace=\xED\xA0\x80"},
       {},  // a surrogate is no UTF-8
       "Pricemill: --namespace=\xED\xA0\x80: a namespace is 1 to 40 characters of text, such as NYSE\n"},
      {{"--output="}, {}, "Pricemill: --output=: give a path to write, or - for standard output\n"},
      {{"--to=ledger", "--into="}, {}, "Pricemill: --into=: give the book or journal to add the prices to\n"},
      {{"--dry-run"}, {}, "Pricemill: --dry-run: it says what --into would add: give --into=BOOK\n"},
      {{"--to=ledger", "--into=b.ledger", "--dry-run=yes"},
       {},
       "Pricemill: --dry-run=yes: the option takes no value\n"},
      {{"--symbols=c:\\symbols.txt"},
       {},
       "Pricemill: --symbols=c:\\symbols.txt: the symbols name commodities of the other forms: give --to=\n"},
      {{"--to=ledger", "--symbols=c:\\none.txt"}, {}, "Pricemill: --symbols=c:\\none.txt: no such file\n"},
      {{"--to=beancount", "--symbols=c:\\symbols.txt"},
       {},
       "Pricemill: c:\\symbols.txt:2: ibm is given twice\n"},
      {{"--to=ledger", "--into=b.ledger", "--output=-"},
       {},
       "Pricemill: --into=b.ledger: --into and --output name two places to write; give one\n"},
      {{"--into=b.csv"},
       {},
       "Pricemill: --into=b.csv: --into adds to a GnuCash book (--to=gnucash), a Ledger journal "
       "(--to=ledger) or a Beancount file (--to=beancount)\n"},
      {{"--verbose"}, {}, "Pricemill: --verbose: no such option (see prcmil --help)\n"},
      {{"--v\x1b[31m"}, {}, "Pricemill: --v\\x1B[31m: no such option (see prcmil --help)\n"},
      // Nothing is taken silently: a repeated option, or an option after the file.
      {{"--to=csv", "--to=ledger"}, {}, "Pricemill: --to=ledger: given twice; give each option once\n"},
      {{},
       {"--to=ledger"},
       "Pricemill: --to=ledger: options come before the file: FORMAT MONTH DAY YEAR FILE\n"},
  };
  home.Write("symbols.txt", "IBM IBM.X\nibm IBM.Y\n");
  fs::remove(home / "windows/prcmil.ini");
  for (const auto& c : wrong) {
    SCOPED_TRACE(c.message);
    fs::remove(home / "djones/prices.csv");
    fs::remove(home / "djones/prices.ledger");
    std::vector<std::string> arguments = c.before;
    for (const char* word : {"dow", "1", "15", "96", file.c_str()}) arguments.push_back(word);
    for (const std::string& word : c.after) arguments.push_back(word);
    const ProcessResult result = RunProcess(PRCMIL, arguments, env);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(home / "djones/prices.csv"));
    EXPECT_FALSE(fs::exists(home / "djones/prices.ledger"));
    EXPECT_FALSE(fs::exists(home / "windows/prcmil.ini"));
  }
  // A namespace is counted in characters: 40 of them are 80 bytes here.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(RunProcess(PRCMIL, {"--to=gnucash", "--namespace=" + accents, "dow", "1", "15", "96", file}, env)
                .exitStatus,
            0);
  // The modern forms carry four-digit years: a later one is no date for them.
  const ProcessResult farYear = RunProcess(PRCMIL, {"--to=ledger", "dow", "1", "15", "10000", file}, env);
  EXPECT_EQ(farYear.exitStatus, 1);
  EXPECT_EQ(farYear.err, "Pricemill: Invalid date specified on command line\n");
  const ProcessResult alone = RunProcess(PRCMIL, {"--to=ledger"}, env);
  EXPECT_EQ(alone.exitStatus, 2);
  EXPECT_EQ(alone.err,
            "Pricemill: --to=ledger: the options need a conversion after them: FORMAT MONTH DAY YEAR FILE\n");
  // An output that is the source itself is refused, as the CSV of a .csv source is.
  const ProcessResult self = RunProcess(PRCMIL, {"--output=" + file, "dow", "1", "15", "96", file}, env);
  EXPECT_EQ(self.exitStatus, 1);
  EXPECT_EQ(ReadFileBytes(home / "djones/prices.txt"), kDowFile);
}

// An X server that answers every call the way a display that cannot be used does: it
// refuses the client's authorisation, as a server does after `su` in a desktop session, or it
// takes the call and hangs up, as a stale forwarded display does.
class UnusableXServer {
 public:
  enum Answer { Refuse, HangUp };
  UnusableXServer(int number, Answer answer) : listening_(number), answer_(answer) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~UnusableXServer() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listening_.fd(), POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      const int call = accept(listening_.fd(), nullptr, nullptr);
      if (call < 0) continue;
      if (answer_ == Refuse) {
        char request[512];
        pollfd r{call, POLLIN, 0};
        if (poll(&r, 1, 1000) == 1) (void)!read(call, request, sizeof request);
        // A failed connection setup: status 0, the reason's length, protocol 11.0, the length
        // of what follows in 4-byte units, and the reason.
        const char reason[] = "No protocol specified\n\0\0";  // 22 bytes and padding
        unsigned char reply[8 + 24] = {0, 22, 11, 0, 0, 0, 6, 0};
        std::memcpy(reply + 8, reason, 24);
        (void)!send(call, reply, sizeof reply, MSG_NOSIGNAL);  // the caller may be gone
      }
      close(call);
    }
  }

  SilentDisplay listening_;
  Answer answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(CommandLine, ADisplayThatCannotBeUsedCountsAsNone) {
  // Whatever keeps the window system from using the display, the message still reaches the
  // user, on standard error, and the program ends instead of aborting.
  UnusableXServer refusing(4244, UnusableXServer::Refuse);
  UnusableXServer hangingUp(4245, UnusableXServer::HangUp);
  SilentDisplay silent(4246);  // takes the call, never answers
  ASSERT_TRUE(silent.listening());
  const std::string runtime = (home / "runtime").string();
  std::filesystem::create_directories(runtime);
  const struct {
    std::map<std::string, std::string> set;
    const char* why;
  } cases[] = {
      {{{"DISPLAY", ":4243"}}, "nobody listens"},
      {{{"DISPLAY", "unix:4243.0"}}, "nobody listens, named with its host"},
      {{{"DISPLAY", "localhost:4243"}}, "nobody listens on the network"},
      {{{"DISPLAY", ":4244"}}, "the server refuses the authorisation"},
      {{{"DISPLAY", ":4245"}}, "the server takes the call and hangs up"},
      {{{"DISPLAY", ":4246"}}, "the server never answers"},
      {{{"DISPLAY", "garbage"}}, "a DISPLAY of no known form"},
      {{{"DISPLAY", ":abc"}}, "a display number that is no number"},
      {{{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtime}}, "a stale Wayland display alone"},
      {{{"QT_QPA_PLATFORM", "xcb"}}, "the X platform asked for with no display"},
      {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4244"}}, "the X platform asked for, the server refusing"},
      // Platforms that put no window on the user's display: the console's framebuffer (Qt
      // aborts where it cannot have it) and a VNC server open to the network.
      {{{"QT_QPA_PLATFORM", "linuxfb"}}, "the console's framebuffer"},
      {{{"QT_QPA_PLATFORM", "eglfs"}}, "the console through EGL"},
      {{{"QT_QPA_PLATFORM", "vnc"}}, "a VNC server"},
      {{{"QT_QPA_PLATFORM", "vnc:size=640x480"}}, "a VNC server with options"},
      {{{"QT_QPA_PLATFORM", "minimal"}}, "a platform that shows nothing"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> set = c.set;
    set["HOME"] = home.path().string();
    set["WIN16_WINDOWS_DIR"] = (home / "windows").string();
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult result = RunProcess(PRCMIL, {"bogus"}, set);
    EXPECT_EQ(result.exitStatus, 1) << c.why;
    EXPECT_EQ(result.err, "Pricemill: Bad command line option format.  See Online Help for details.\n")
        << c.why;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.why;
  }
}

TEST_F(CommandLine, ASuccessfulConversionMapsNoQtLibrary) {
  // The window system's driver is loaded only for a window, and the libraries of GnuCash's
  // books only for a book: in a process of its own, the converter converts from its command
  // line, and nothing of Qt, SQLite, the XML library or zlib is mapped afterwards.
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ScratchUser::AtHome(home.path()).Enter();  // offscreen: a display there is, still nothing loads
    const int status =
        win16::testing::RunProgram(WinMain, ProgramResources, "dow 1 15 96 c:\\djones\\prices.txt", {});
    const std::string maps = ReadFileBytes("/proc/self/maps");
    bool qt = false;
    for (const char* library : {"libQt6", "win16-display-driver", "libsqlite3", "libxml2", "libz.so"})
      qt = qt || maps.find(library) != std::string::npos;
    _exit(status == 0 && !qt ? 0 : status == 0 ? 3 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 4) << "the conversion failed";
  EXPECT_NE(WEXITSTATUS(status), 3) << "a Qt library, the driver or a book's library was mapped";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(home / "djones/prices.csv"), Record("IBM", "100.250", "1/15/96"));
}

TEST_F(CommandLine, ADriverThatCannotBeLoadedIsAMessageAndStatusOne) {
  // Qt's libraries damaged: the first window cannot be had, and the program says so.
  home.Write("broken/libQt6Widgets.so.6", "not a library");
  for (const char* arguments : {"", "bogus"}) {
    const ProcessResult result =
        RunProcess(PRCMIL, arguments[0] ? std::vector<std::string>{arguments} : std::vector<std::string>{},
                   User({{"QT_QPA_PLATFORM", "offscreen"}, {"LD_LIBRARY_PATH", (home / "broken").string()}}),
                   {"DISPLAY", "WAYLAND_DISPLAY"}, std::chrono::seconds(20));
    EXPECT_EQ(result.exitStatus, 1) << arguments;
    EXPECT_NE(result.err.find("Pricemill: the window system's driver could not be loaded: "),
              std::string::npos)
        << arguments << result.err;
  }
}

TEST_F(CommandLine, WithoutArgumentsAndWithoutADisplayItEnds) {
  const ProcessResult result = Run("");
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_NE(result.err.find("prcmil aol 1 15 1996"), std::string::npos) << result.err;
}

TEST(ReadCommandLineFields, ReadsLikeScanf) {
  const struct {
    const char* text;
    int count;
    const char* type;
    int month, day, year;
    const char* path;
  } cases[] = {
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

// Paths as the user named them: the file written, in its own letter case, with the extension
// of its own name, at any ordinary length; what is remembered is the whole path.
TEST_F(CommandLine, OpensThePathAsWrittenAndRemembersItWhole) {
  home.Write("q.d/p", kDowFile);
  home.Write("q.csv", "the user's own");
  home.Write("twins/prices.txt", kDowFile);
  home.Write("twins/PRICES.TXT", "Issue\nGE 5\n");
  home.Write("pair/prices.txt", kDowFile);
  home.Write("pair/Prices.txt", "Issue\nGE 5\n");
  std::string deep = "deep";
  while (deep.size() < 120)
    deep += "/" + std::string(15, char('a' + deep.size() % 26));  // a path once refused
  home.Write(deep + "/prices.txt", kDowFile);
  const std::string ge = Record("GE", "5.000", "1/15/96"), ibm = Record("IBM", "100.250", "1/15/96");
  const std::string failed = "File either does not exist or conversion failed";
  const struct {
    std::string path;          // under the home, as given
    std::string written;       // the CSV, under the home (a new one lower-case); empty for none
    std::string csv, message;  // and what standard error says
  } cases[] = {
      {"q.d/p", "q.d/p.csv", ibm, ""},  // a dot in a folder's name is no extension
      {"twins/prices.txt", "twins/prices.csv", ibm, ""},
      {"twins/PRICES.TXT", "twins/prices.csv", ge, ""},
      {"pair/prices.txt", "pair/prices.csv", ibm, ""},
      {"pair/Prices.txt", "pair/prices.csv", ge, ""},
      {"pair/PRICES.TXT", "", "",
       failed + "\n" + (home / "pair/PRICES.TXT").string() +
           ": two names there differ only in letter case; give the exact name"},
      {deep + "/prices.txt", deep + "/prices.csv", ibm, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (const char* csv :
         {"q.d/p.csv", "twins/prices.csv", "twins/PRICES.csv", "pair/prices.csv", "pair/Prices.csv"})
      fs::remove(home / csv);
    fs::remove_all(home / "windows");
    const std::string absolute = (home / c.path).string();
    const ProcessResult result = Run("dow 1 15 96 " + absolute);
    EXPECT_EQ(result.err, EachLineAfterCaption(c.message));
    if (!c.written.empty()) {
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(ReadFileBytes(home / c.written), c.csv);
    }
    std::string dos = "C:\\" + c.path;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    EXPECT_EQ(Settings(), "[defaults]\ndowjones=" + dos + "\n");
  }
  EXPECT_EQ(ReadFileBytes(home / "q.csv"), "the user's own");
  EXPECT_EQ(ReadFileBytes(home / "twins/PRICES.TXT"), "Issue\nGE 5\n");

  // A relative path is remembered whole, so that it names the file from any folder.
  fs::remove_all(home / "windows");
  const ProcessResult relative = RunProcess(
      "/bin/sh",
      {"-c", "cd \"$2\" && \"$1\" dow 1 15 96 ./twins/../q.d/p", "sh", PRCMIL, home.path().string()}, User());
  EXPECT_EQ(relative.exitStatus, 0) << relative.err;
  EXPECT_EQ(Settings(), "[defaults]\ndowjones=C:\\q.d\\p\n");
}

TEST_F(CommandLine, SaysWhenThePriceFileIsDatedOtherwise) {
  // The portfolio's line states the file's date; the date given wins, and is mentioned.
  home.Write("dated.txt",
             "America Online Quotes & Portfolios\nPortfolio: RETIREMENT    01/15/96 16:02 ET\n"
             "Symbol\tName\tLast\tChange\nIBM\tINTL BUS MACH\t100 1/2\t+1/4\n");
  const std::string path = (home / "dated.txt").string();
  const ProcessResult same = Run("aol 1 15 1996 " + path);
  EXPECT_EQ(same.exitStatus, 0);
  EXPECT_EQ(same.err, "");
  const ProcessResult other = Run("aol 1 16 96 " + path);
  EXPECT_EQ(other.exitStatus, 0);
  EXPECT_EQ(other.err,
            "Pricemill: " + path + " is dated 1/15/1996; converting it with the date given, 1/16/1996\n");
  EXPECT_EQ(ReadFileBytes(home / "dated.csv"), Record("IBM", "100.500", "1/16/96"));
}
