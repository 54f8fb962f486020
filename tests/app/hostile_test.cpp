// The converter in a hostile world, end to end: the built prcmil run as a user's script would
// run it, with a scratch home and no display, against full disks, links, FIFOs, devices,
// two conversions at once, kills in the middle of a write, and settings files that are no
// settings files. Whatever happens, no file is lost or half written and nothing hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/scratch_user.h"
#include "tests/support/special_files.h"
#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kFailed = "Pricemill: File either does not exist or conversion failed\n";
const std::string kRecord = "\"IBM\",100.500,\"1/15/96\",\"   \"\r\n";

// A Dow Jones file of about `bytes` bytes, every line a record.
std::string DowJonesFile(size_t bytes) {
  std::string text = "Issue\n";
  while (text.size() < bytes) text += "IBM 100.5\n";
  return text;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class Hostile : public ::testing::Test {
 protected:
  // The converter's command line, with the scratch home and Windows directory.
  ProcessResult Convert(const std::vector<std::string>& arguments, std::chrono::milliseconds deadline = 30s) {
    return RunProcess(PRCMIL, arguments, Environment(), kNoDisplay, deadline);
  }
  std::map<std::string, std::string> Environment() const {
    return ScratchUser::AtHome(home.path()).Variables();
  }
  fs::path windows() const { return home / "windows"; }

  ScratchDir home;  // also drive T:
};

TEST_F(Hostile, AFullDiskLeavesTheEarlierCsvAndNothingElse) {
  // A tiny file system of its own, mounted where the process may: the CSV does not fit.
  if (system("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (unshare is refused); the file-size limit "
                    "test in the engine's tests stands for a full disk";
  const fs::path disk = home / "disk";
  fs::create_directories(disk);
  home.Write("prices.txt", DowJonesFile(60000));
  const std::string script =
      "mount -t tmpfs -o size=128k tmpfs \"$1\" && cp \"$2\" \"$1/prices.txt\" && printf earlier > "
      "\"$1/prices.csv\" && "
      "\"$3\" dow 1 15 96 'T:\\DISK\\PRICES.TXT' 2>&1; echo \"status $?\"; cat \"$1/prices.csv\"; echo; ls "
      "\"$1\"";
  const ProcessResult result = RunProcess("/usr/bin/unshare",
                                          {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                                           disk.string(), (home / "prices.txt").string(), PRCMIL},
                                          Environment());
  EXPECT_EQ(result.out,
            kFailed + "Pricemill: T:\\DISK\\PRICES.csv: it could not be written: No space left on device\n" +
                "status 1\nearlier\nprices.csv\nprices.txt\n")
      << result.err;
}

TEST_F(Hostile, ACsvNameThatIsALinkNeverReachesWhatItPointsAt) {
  home.Write("prices.txt", DowJonesFile(100));
  home.Write("victim.dat", "precious");
  const struct { const char* how; } cases[] = {{"symbolic"}, {"hard"}};
  for (const auto& c : cases) {
    fs::remove(home / "prices.csv");
    if (std::string(c.how) == "hard")
      fs::create_hard_link(home / "victim.dat", home / "prices.csv");
    else
      fs::create_symlink("victim.dat", home / "prices.csv");
    const ProcessResult result = Convert({"dow", "1", "15", "96", "T:\\prices.txt"});
    EXPECT_EQ(result.exitStatus, 0) << c.how << result.err;
    EXPECT_EQ(ReadFileBytes(home / "victim.dat"), "precious") << c.how;
    EXPECT_FALSE(fs::is_symlink(home / "prices.csv")) << c.how;
    EXPECT_EQ(ReadFileBytes(home / "prices.csv").substr(0, kRecord.size()), kRecord) << c.how;
  }
}

TEST_F(Hostile, TwoConversionsOfOneCsvNameEachWriteItWhole) {
  // The same source twice, with two dates: whichever finishes last, the CSV is all of one.
  const std::string source = DowJonesFile(4 << 20);
  home.Write("prices.txt", source);
  std::string first, second;
  const size_t records = (source.size() - 6) / 10;
  for (size_t i = 0; i < records; ++i) first += kRecord;
  for (size_t i = 0; i < records; ++i) second += "\"IBM\",100.500,\"2/16/97\",\"   \"\r\n";
  for (int round = 0; round < 4; ++round) {
    ProcessResult a, b;
    std::thread one([&] { a = Convert({"dow", "1", "15", "96", "T:\\prices.txt"}); });
    std::thread two([&] { b = Convert({"dow", "2", "16", "97", "T:\\prices.txt"}); });
    one.join(), two.join();
    EXPECT_EQ(a.exitStatus, 0) << a.err;
    EXPECT_EQ(b.exitStatus, 0) << b.err;
    const std::string csv = ReadFileBytes(home / "prices.csv");
    EXPECT_TRUE(csv == first || csv == second) << "round " << round << ": " << csv.size() << " bytes, a mix";
    EXPECT_EQ(Entries(home.path()), (std::set<std::string>{"prices.csv", "prices.txt", "windows"}));
  }
}

TEST_F(Hostile, SourcesThatAreNotPlainFilesAreRefusedAtOnce) {
  {
    const SpecialFiles special(home.path());
    ASSERT_TRUE(special.made());
    for (const char* source : SpecialFiles::kNames) {
      const ProcessResult result = Convert({"dow", "1", "15", "96", source}, 10s);
      EXPECT_FALSE(result.timedOut) << source;
      EXPECT_EQ(result.exitStatus, 1) << source;
      EXPECT_EQ(result.err, kFailed + "Pricemill: " + source + ": not a plain file\n") << source;
    }
  }
  EXPECT_EQ(Entries(home.path()),
            (std::set<std::string>{"fifo.txt", "folder.txt", "sock.txt", "windows", "zero.txt"}));
}

TEST_F(Hostile, ASettingsFileThatIsNoPlainFileReadsAsNoneAndStays) {
  // Each start reads the help folder, and the command line writes its path: neither may
  // wait on the name, read it without end, or replace it.
  home.Write("prices.txt", DowJonesFile(100));
  fs::create_directories(windows());
  const fs::path ini = windows() / "prcmil.ini";
  const long baseline = Convert({"dow", "1", "15", "96", "T:\\prices.txt"}).maxResidentKb;
  // Each row makes what lies under the settings file's name, and checks that it is still there,
  // unchanged, after the conversion.
  const struct {
    const char* what;
    std::function<void()> make;
    std::function<void()> unchanged;
  } cases[] = {
      {"fifo", [&] { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); }, [&] { EXPECT_TRUE(fs::is_fifo(ini)); }},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", ini); },
       [&] { EXPECT_EQ(fs::read_symlink(ini), "/dev/zero"); }},
      {"100 MB file",
       [&] {
         home.Write("windows/prcmil.ini", "[defaults]\ndowjones=old\n");
         fs::resize_file(ini, size_t(100) << 20);
       },
       [&] {
         EXPECT_EQ(fs::file_size(ini), size_t(100) << 20);
         EXPECT_EQ(ReadFileBytes(ini).substr(0, 26), std::string("[defaults]\ndowjones=old\n\0\0", 26));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(ini);
    c.make();
    const ProcessResult result = Convert({"dow", "1", "15", "96", "T:\\prices.txt"}, 10s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(home / "prices.csv").substr(0, kRecord.size()), kRecord);
    EXPECT_LT(result.maxResidentKb, baseline + 30 * 1024);
    c.unchanged();
  }
}

TEST_F(Hostile, KilledWritersLeaveNothingBehind) {
  // Conversions killed at any moment: the settings file is the old one or the new one, and
  // nothing else is left in its folder once the next write has run.
  home.Write("prices.txt", DowJonesFile(1000));
  const std::string stored = "[defaults]\ndowjones=T:\\prices.txt\n";
  std::mt19937 random(1996);
  for (int i = 0; i < 60; ++i) {
    const pid_t child = StartProcess(PRCMIL, {"dow", "1", "15", "96", "T:\\prices.txt"}, Environment());
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (fs::exists(windows() / "prcmil.ini")) {
      EXPECT_EQ(ReadFileBytes(windows() / "prcmil.ini"), stored);
    }
  }
  // What a writer on a file system without unnamed files leaves when killed, and a file of
  // the user's that merely looks alike.
  fs::create_directories(windows());
  home.Write("windows/prcmil.ini.pricemill-Ab12Cd", "half a file");
  home.Write("windows/prcmil.ini.backup", "the user's own");
  const ProcessResult result = Convert({"dow", "1", "15", "96", "T:\\prices.txt"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(windows() / "prcmil.ini"), stored);
  EXPECT_EQ(Entries(windows()),
            (std::set<std::string>{"prcmil.ini", "prcmil.ini.backup", "prcmil.ini.lock"}));
  EXPECT_EQ(Entries(home.path()), (std::set<std::string>{"prices.csv", "prices.txt", "windows"}));
}

TEST_F(Hostile, TheLockFileIsNeverFollowed) {
  home.Write("prices.txt", DowJonesFile(100));
  home.Write("victim.dat", "precious");
  fs::create_directories(windows());
  fs::create_symlink(home / "victim.dat", windows() / "prcmil.ini.lock");
  const ProcessResult result = Convert({"dow", "1", "15", "96", "T:\\prices.txt"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;  // the path is not remembered, nothing else
  EXPECT_FALSE(fs::exists(windows() / "prcmil.ini"));
  EXPECT_EQ(ReadFileBytes(home / "victim.dat"), "precious");
}

TEST_F(Hostile, ReplacedFilesKeepTheirModeAndOwner) {
  // The settings and a CSV, made the user's by the user, then rewritten (by root, where the
  // tests run as root); a new CSV gets the mode any new file gets.
  home.Write("prices.txt", DowJonesFile(100));
  home.Write("other.txt", DowJonesFile(100));
  home.Write("windows/prcmil.ini", "[defaults]\n");
  home.Write("prices.csv", "earlier");
  const fs::path files[] = {windows() / "prcmil.ini", home / "prices.csv"};
  chmod(files[0].c_str(), 0640);
  chmod(files[1].c_str(), 0604);
  const bool root = geteuid() == 0;
  for (const fs::path& file : files) {
    if (root) {
      ASSERT_EQ(chown(file.c_str(), 1234, 1235), 0);
    }
  }
  const mode_t mask = umask(027);
  EXPECT_EQ(Convert({"dow", "1", "15", "96", "T:\\prices.txt"}).exitStatus, 0);
  EXPECT_EQ(Convert({"dow", "1", "15", "96", "T:\\other.txt"}).exitStatus, 0);
  umask(mask);
  EXPECT_EQ(ReadFileBytes(files[0]), "[defaults]\ndowjones=T:\\other.txt\n");
  EXPECT_EQ(ReadFileBytes(files[1]).substr(0, kRecord.size()), kRecord);
  const struct {
    fs::path file;
    mode_t mode;
  } cases[] = {{files[0], 0640}, {files[1], 0604}, {home / "other.csv", 0640}};
  for (const auto& c : cases) {
    struct stat st;
    ASSERT_EQ(stat(c.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.file;
    if (root && c.file != home / "other.csv") {
      EXPECT_EQ(st.st_uid, 1234u) << c.file;
      EXPECT_EQ(st.st_gid, 1235u) << c.file;
    }
  }
  if (!root) GTEST_SKIP() << "owners are kept only by root's writes; not run as root";
}

TEST_F(Hostile, AHomeThatIsNotThereIsNeverMade) {
  // With the settings in their usual place: a missing home stays missing; a home without
  // ~/.config gets it, private, with the settings folder inside.
  home.Write("prices.txt", DowJonesFile(100));
  const fs::path missing = home / "nobody";
  const fs::path fresh = home / "fresh";
  fs::create_directories(fresh);
  for (const fs::path& user : {missing, fresh}) {
    const ProcessResult result =
        RunProcess(PRCMIL, {"dow", "1", "15", "96", "T:\\prices.txt"}, {{"HOME", user.string()}},
                   {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WIN16_WINDOWS_DIR", "XDG_CONFIG_HOME"});
    EXPECT_EQ(result.exitStatus, 0) << user << result.err;
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadFileBytes(fresh / ".config/pricemill/prcmil.ini"), "[defaults]\ndowjones=T:\\prices.txt\n");
  EXPECT_EQ(fs::status(fresh / ".config").permissions(), fs::perms::owner_all);
}

}  // namespace

namespace hostile_outputs {

// Runs `script` in sh with the converter as $1, in the scratch home, and gives what it did.
ProcessResult Shell(const ScratchDir& home, const std::string& script) {
  return RunProcess("/bin/sh", {"-c", "cd \"$2\" && " + script, "sh", PRCMIL, home.path().string()},
                    ScratchUser::AtHome(home.path()).Variables());
}

}  // namespace hostile_outputs

TEST_F(Hostile, AnOutputThatIsNoFileIsWrittenAsAStreamOrRefusedAndNeverReplaced) {
  // The shell's ">" writes into a FIFO or a device; so does --output, and it follows a link to
  // one. Whatever else is there and is no plain file is refused, and none is ever replaced.
  home.Write("prices.txt", DowJonesFile(100));
  ASSERT_EQ(mkfifo((home / "out.fifo").c_str(), 0600), 0);
  fs::create_symlink(home / "out.fifo", home / "fifo-link.csv");
  fs::create_symlink("/dev/null", home / "null-link.csv");
  const SpecialFiles special(home.path());  // sock.txt, among others
  ASSERT_TRUE(special.made());
  const bool root = geteuid() == 0;  // only root makes a device node of its own
  if (root) {
    ASSERT_EQ(mknod((home / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);  // as /dev/null
  }
  for (const char* fifo : {"T:\\out.fifo", "T:\\fifo-link.csv"}) {
    SCOPED_TRACE(fifo);
    std::string read;
    std::thread reader([&] { read = ReadFileBytes(home / "out.fifo"); });  // a reader at the other end
    const ProcessResult result =
        Convert({"--output=" + std::string(fifo), "dow", "1", "15", "96", "T:\\prices.txt"});
    close(open((home / "out.fifo").c_str(), O_WRONLY | O_NONBLOCK));  // a reader still waiting goes on
    reader.join();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(read.substr(0, kRecord.size()), kRecord);
    EXPECT_TRUE(fs::is_fifo(home / "out.fifo"));
  }
  const struct {
    std::string output;
    int status;
    std::string error;  // the reason on standard error's second line
  } cases[] = {
      {"T:\\null-link.csv", 0, ""},
      {"/dev/full", 1, "/dev/full: it could not be written: No space left on device"},
      {"T:\\sock.txt", 1, "T:\\sock.txt: not a plain file; nothing is written there"},
      {"T:\\folder.txt", 1, "T:\\folder.txt: a folder, not a file"},
      {root ? "T:\\device" : "/dev/null", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const ProcessResult result =
        Convert({"--output=" + c.output, "dow", "1", "15", "96", "T:\\prices.txt"}, 10s);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err, c.error.empty() ? "" : kFailed + "Pricemill: " + c.error + "\n");
  }
  EXPECT_EQ(fs::read_symlink(home / "null-link.csv"), "/dev/null");
  EXPECT_TRUE(fs::is_symlink(home / "fifo-link.csv"));
  EXPECT_TRUE(fs::is_socket(home / "sock.txt"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (root) {
    EXPECT_TRUE(fs::is_character_file(home / "device"));
  }
  std::set<std::string> expected = {"fifo-link.csv", "fifo.txt", "folder.txt", "null-link.csv", "out.fifo",
                                    "prices.txt",    "sock.txt", "windows",    "zero.txt"};
  if (root) expected.insert("device");
  EXPECT_EQ(Entries(home.path()), expected);
}

TEST_F(Hostile, StandardOutputClosedOrAppendedToTheSourceIsAFailure) {
  // A closed standard output takes nothing, and no file of the program's takes its place;
  // standard output appended to the price file would grow it without end.
  const std::string source = DowJonesFile(100);
  home.Write("prices.txt", source);
  const struct {
    const char* script;
    int status;
    const char* error;
  } cases[] = {
      {"\"$1\" --to=ledger --output=- dow 1 15 96 prices.txt >&-", 1,
       "Pricemill: File either does not exist or conversion failed\nPricemill: prices.txt: standard output "
       "is "
       "closed\n"},
      {"\"$1\" --help >&-", 1, "Pricemill: could not write the answer: standard output is closed\n"},
      {"\"$1\" --version >&-", 1, "Pricemill: could not write the answer: standard output is closed\n"},
      {"\"$1\" --output=- dow 1 15 96 prices.txt >> prices.txt", 1,
       "Pricemill: File either does not exist or conversion failed\nPricemill: prices.txt: standard output "
       "is "
       "the price file itself\n"},
      // Closed standard input and error are no failure: the conversion needs neither.
      {"\"$1\" dow 1 15 96 prices.txt <&- 2>&-", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove(home / "prices.csv");
    const ProcessResult result = hostile_outputs::Shell(home, c.script);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(ReadFileBytes(home / "prices.txt"), source);
    EXPECT_EQ(fs::exists(home / "prices.csv"), c.status == 0);
  }
}

TEST_F(Hostile, AKillWhileALargeCsvIsReplacedLeavesNoSecondName) {
  // Replacing a large CSV frees the old one off the writer's way, but never through a name
  // that outlives a killed writer: after a kill at any moment, the folder holds the source
  // and one CSV, old or new, and nothing else.
  home.Write("prices.txt", DowJonesFile(size_t(64) << 20));  // a CSV of about 205 MB
  ASSERT_EQ(Convert({"dow", "1", "15", "96", "T:\\prices.txt"}).exitStatus, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Convert({"dow", "1", "15", "96", "T:\\prices.txt"}).exitStatus, 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::set<std::string> clean = {"prices.csv", "prices.txt", "windows"};
  for (int moment = 1; moment <= 8; ++moment) {
    SCOPED_TRACE(moment);
    const pid_t child = StartProcess(PRCMIL, {"dow", "1", "15", "96", "T:\\prices.txt"}, Environment());
    std::this_thread::sleep_for(whole * (moment * 12) / 100);  // 12% to 96% of the way through
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::this_thread::sleep_for(20ms);  // a helper the writer left frees what it holds, and ends
    EXPECT_EQ(Entries(home.path()), clean);
    EXPECT_EQ(fs::file_size(home / "prices.csv") % kRecord.size(), 0u) << "a CSV whole, old or new";
  }
}

TEST_F(Hostile, NamesUpToTheFileNameLimitCanBeWritten) {
  // A temporary name fits beside any valid name: the longest a folder holds, 255 bytes.
  for (const size_t length : {size_t(239), size_t(247), size_t(255)}) {
    SCOPED_TRACE(length);
    const std::string stem(length - 4, 'p');
    home.Write(stem + ".txt", DowJonesFile(100));
    const ProcessResult result = Convert({"dow", "1", "15", "96", "T:\\" + stem + ".txt"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(home / (stem + ".csv")).substr(0, kRecord.size()), kRecord);
    // Written again: the earlier one is replaced, and nothing is left beside it.
    EXPECT_EQ(Convert({"dow", "1", "15", "96", "T:\\" + stem + ".txt"}).exitStatus, 0);
    EXPECT_EQ(Entries(home.path()), (std::set<std::string>{stem + ".csv", stem + ".txt", "windows"}));
    fs::remove(home / (stem + ".csv"));
    fs::remove(home / (stem + ".txt"));
  }
}
