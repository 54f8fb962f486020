// The program's name and its previous instance: another running process of the same program.
#include "platform/kernel/module.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/scratch_dir.h"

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

}  // namespace
