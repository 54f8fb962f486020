// The program's name and its previous instance: another running process of the same program.
#include "platform/kernel/module.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(Module, NamesTheProgramWithoutFolderOrExtension) {
  win16::SetProgramPath("/opt/pricemill/PRCMIL.EXE");
  EXPECT_EQ(win16::ProgramName(), "PRCMIL");
  win16::SetProgramPath("./install");
  EXPECT_EQ(win16::ProgramName(), "install");
}

TEST(Module, ASecondRunningInstanceSeesTheFirst) {
  ScratchDir dir;
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  win16::SetProgramPath("instance-test");
  // Each child asks once, as a program does at start; the first stays until told to go.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t first = fork();
  if (first == 0) {
    const char answer = win16::AnotherInstanceRuns() ? 'y' : 'n';
    (void)!write(ready[1], &answer, 1);
    char c;
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char firstAnswer = 0;
  ASSERT_EQ(read(ready[0], &firstAnswer, 1), 1);
  const auto askAlone = [] {
    const pid_t child = fork();
    if (child == 0) _exit(win16::AnotherInstanceRuns() ? 1 : 0);
    int status = 0;
    waitpid(child, &status, 0);
    return WEXITSTATUS(status) == 1;
  };
  EXPECT_EQ(firstAnswer, 'n');
  EXPECT_TRUE(askAlone());  // while the first runs
  (void)!write(done[1], "x", 1);
  int status;
  waitpid(first, &status, 0);
  EXPECT_FALSE(askAlone());  // after it ended
  unsetenv("XDG_RUNTIME_DIR");
}

// Starts the instance probe once for each name in `names` (a path to it, a link with
// another name...) at the same instant, each with the variables `set`, and gives how many
// found themselves first. They all stay until every one has answered.
struct Probe {
  std::string path;
  std::map<std::string, std::string> set;
};
int FirstsAmong(const std::vector<Probe>& probes) {
  int go[2], stay[2], answers[2];
  if (pipe(go) != 0 || pipe(stay) != 0 || pipe(answers) != 0) return -1;
  std::vector<pid_t> children;
  for (const Probe& probe : probes) {
    const pid_t child = fork();
    if (child == 0) {
      close(go[1]), close(stay[1]), close(answers[0]);
      char c;
      while (read(go[0], &c, 1) > 0) {  // the start, for all at once: the pipe closing
      }
      for (const auto& [name, value] : probe.set) setenv(name.c_str(), value.c_str(), 1);
      dup2(stay[0], 0);
      dup2(answers[1], 1);
      execl(probe.path.c_str(), probe.path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(child);
  }
  close(go[0]), close(stay[0]), close(answers[1]);
  close(go[1]);  // go
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(answers[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, size_t(n));
    if (std::count(said.begin(), said.end(), '\n') == long(probes.size())) break;
  }
  close(stay[1]);  // all may go now
  close(answers[0]);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  int firsts = 0;
  for (size_t at = 0; (at = said.find("first", at)) != std::string::npos; at += 5) ++firsts;
  return std::count(said.begin(), said.end(), '\n') == long(probes.size()) ? firsts : -1;
}

TEST(Module, OfProgramsStartedAtOnceExactlyOneIsFirstWhateverItsNameOrTemporaryFolder) {
  ScratchDir dir;
  const std::string runtime = (dir / "run").string();
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  fs::create_symlink(INSTANCE_PROBE, dir / "other-name");
  for (int round = 0; round < 5; ++round) {
    std::vector<Probe> probes;
    for (int i = 0; i < 20; ++i) {
      Probe p{i % 3 == 1 ? (dir / "other-name").string() : std::string(INSTANCE_PROBE),
              {{"XDG_RUNTIME_DIR", runtime}}};
      if (i % 4 == 2) p.set["TMPDIR"] = (dir / ("tmp" + std::to_string(i))).string();
      probes.push_back(p);
    }
    EXPECT_EQ(FirstsAmong(probes), 1) << "round " << round;
  }
}

TEST(Module, ARuntimeFolderOthersCanWriteInHoldsNoLock) {
  // A folder of the user's own that its group may write to is no place for the lock: another
  // user could put a name there first. The lock goes elsewhere, and nothing is left in it.
  ScratchDir dir;
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(0770));
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    win16::AnotherInstanceRuns();  // whatever it answers: only where it looked counts here
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(fs::is_empty(shared));
}

TEST(Module, NoOtherUserCanTakeTheLockFirst) {
  // Another user's folder named as the runtime folder is not used, nor is a lock name that
  // is a link, nor what the temporary folder holds under the old names: the program is
  // first all the same.
  ScratchDir dir;
  const fs::path theirs = dir / "theirs";
  fs::create_directory(theirs);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  struct stat program;
  ASSERT_EQ(stat(INSTANCE_PROBE, &program), 0);
  const std::string lockName = "instance-" + std::to_string(getuid()) + "-" + std::to_string(program.st_dev) +
                               "-" + std::to_string(program.st_ino) + ".lock";
  const int planted = open((theirs / lockName).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(planted, 0);
  ASSERT_EQ(flock(planted, LOCK_EX), 0);  // held, as by a process of theirs
  const fs::path mine = dir / "mine";
  fs::create_directory(mine);
  fs::permissions(mine, fs::perms::owner_all);
  fs::create_symlink(theirs / lockName, mine / lockName);
  const int old = open((theirs / ("win16-instance_probe-" + std::to_string(getuid()) + ".instances")).c_str(),
                       O_RDWR | O_CREAT, 0644);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(old, F_SETLK, &lock), 0);
  EXPECT_EQ(FirstsAmong(
                {{INSTANCE_PROBE, {{"XDG_RUNTIME_DIR", theirs.string()}, {"TMPDIR", dir.path().string()}}}}),
            1);
  EXPECT_EQ(
      FirstsAmong({{INSTANCE_PROBE, {{"XDG_RUNTIME_DIR", mine.string()}, {"TMPDIR", dir.path().string()}}}}),
      1);
  close(planted);
  close(old);
}

}  // namespace
