// The kernel's file calls on real files: new names, handles, share modes between programs.
#include "platform/kernel/file.h"
#include "platform/kernel/disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace {

TEST(Disks, FreeSpaceIsWhatAUserMayWrite) {
  // The blocks free to anyone, not those kept for root: statvfs's f_bavail.
  ScratchDir dir;
  setenv("WIN16_DRIVE_F", dir.path().c_str(), 1);
  DWORD clusters = 0;
  WORD sectors = 0, bytes = 0;
  ASSERT_TRUE(win16::DosDiskFreeSpace('F' - 'A' + 1, clusters, sectors, bytes));
  struct statvfs fs;
  ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
  const std::uint64_t expected = std::uint64_t(fs.f_bavail) * fs.f_frsize;
  const bool capped = expected / (std::uint64_t(sectors) * bytes) >= 0xFFFFFFFFu;
  if (!capped) {
    EXPECT_NEAR(double(std::uint64_t(clusters) * sectors * bytes), double(expected),
                double(fs.f_frsize) * 64);
  }
  unsetenv("WIN16_DRIVE_F");
}

TEST(Files, CreateLowerCaseNamesAndExecutablePrograms) {
  ScratchDir dir;
  for (const char* name : {"T:\\PRCMIL.EXE", "T:\\README.TXT", "T:\\Setup.Bat"}) {
    const HFILE f = _lcreat(name, 0);
    ASSERT_NE(f, HFILE_ERROR) << name;
    EXPECT_EQ(_lwrite(f, "MZ", 2), 2u);
    EXPECT_EQ(_lclose(f), 0);
  }
  struct stat st;
  ASSERT_EQ(stat((dir / "prcmil.exe").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  ASSERT_EQ(stat((dir / "readme.txt").c_str(), &st), 0);
  EXPECT_FALSE(st.st_mode & S_IXUSR);
  ASSERT_EQ(stat((dir / "setup.bat").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  // Creating over an existing name keeps its real letter case.
  dir.Write("Mixed.Txt", "old");
  const HFILE f = _lcreat("T:\\MIXED.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_EQ(ReadFileBytes(dir / "Mixed.Txt"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "mixed.txt"));
}

TEST(Files, ReadWriteSeekAndRefuseStaleHandles) {
  ScratchDir dir;
  dir.Write("data.txt", "0123456789");
  const HFILE f = _lopen("T:\\DATA.TXT", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buffer[16] = {};
  EXPECT_EQ(_lread(f, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(_llseek(f, 0, FILE_END), 10);
  EXPECT_EQ(_lread(f, buffer, 4), 0u);
  EXPECT_EQ(_lwrite(f, "x", 1), UINT(HFILE_ERROR));  // opened for reading only
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(_lread(f, buffer, 1), UINT(HFILE_ERROR));
  for (HFILE bogus : {HFILE(-1), HFILE(0), HFILE(4), HFILE(9999)}) {
    EXPECT_EQ(_lread(bogus, buffer, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lclose(bogus), HFILE_ERROR);
  }
  EXPECT_EQ(_lopen("T:\\", OF_READ), HFILE_ERROR);  // a directory is no file
  EXPECT_EQ(_lopen("T:\\nothing", OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
}

TEST(Files, DenyWriteKeepsOtherProgramsFromCreatingOver) {
  ScratchDir dir;
  dir.Write("held.txt", "keep me");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {  // another program holds the file open with deny-write
    const HFILE f = _lopen("T:\\held.txt", OF_READ | OF_SHARE_DENY_WRITE);
    char c = f == HFILE_ERROR ? 'n' : 'y';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(_lcreat("T:\\held.txt", 0), HFILE_ERROR);
  EXPECT_EQ(_lopen("T:\\held.txt", OF_WRITE), HFILE_ERROR);
  const HFILE reader = _lopen("T:\\held.txt", OF_READ);  // reading is still allowed
  EXPECT_NE(reader, HFILE_ERROR);
  _lclose(reader);
  EXPECT_EQ(ReadFileBytes(dir / "held.txt"), "keep me");
  (void)!write(done[1], "x", 1);
  int status;
  waitpid(child, &status, 0);
  const HFILE f = _lcreat("T:\\held.txt", 0);  // once it is closed, creating over works
  EXPECT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_EQ(ReadFileBytes(dir / "held.txt"), "");
}

// A replacement that cannot take its name (the name has become a folder meanwhile) fails,
// and leaves neither the folder changed nor its own new file behind; one that can, does.
TEST(Files, AReplacementThatCannotBeCommittedLeavesNoNewFile) {
  ScratchDir dir;
  const HFILE file = win16::CreateReplacement("T:\\prices.csv");
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_lwrite(file, "new", 3), 3u);
  std::filesystem::create_directory(dir / "prices.csv");
  EXPECT_EQ(win16::CommitReplacementFile(file), FALSE);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"prices.csv"}) << "no new file beside the folder";
  EXPECT_TRUE(std::filesystem::is_directory(dir / "prices.csv"));

  const HFILE again = win16::CreateReplacement("T:\\done.csv");
  ASSERT_NE(again, HFILE_ERROR);
  EXPECT_EQ(_lwrite(again, "whole", 5), 5u);
  EXPECT_EQ(win16::CommitReplacementFile(again), TRUE);
  EXPECT_EQ(ReadFileBytes(dir / "done.csv"), "whole");
}

// A replacement on a disk hands what it has written to the disk as it goes (every 8 MB): what
// is committed is still every byte in order, and a small replacement in the handle's slot
// after it is whole too.
TEST(Files, AReplacementWrittenToTheDiskAsItGoesIsCommittedWhole) {
  ScratchDir dir;
  std::string expected;
  const HFILE file = win16::CreateReplacement("T:\\large.csv");
  ASSERT_NE(file, HFILE_ERROR);
  for (int i = 0; i < 21; ++i) {
    const std::string piece(size_t(1) << 20, char('a' + i));
    ASSERT_EQ(_lwrite(file, piece.data(), UINT(piece.size())), piece.size());
    expected += piece;
  }
  EXPECT_EQ(win16::CommitReplacementFile(file), TRUE);
  EXPECT_TRUE(ReadFileBytes(dir / "large.csv") == expected);
  const HFILE small = win16::CreateReplacement("T:\\small.csv");
  ASSERT_NE(small, HFILE_ERROR);
  EXPECT_EQ(_lwrite(small, "new", 3), 3u);
  EXPECT_EQ(win16::CommitReplacementFile(small), TRUE);
  EXPECT_EQ(ReadFileBytes(dir / "small.csv"), "new");
}

// A large file that is replaced is freed after the writer is done, by a process of its own:
// the new file has the name at once, and no second name of the old one stays behind. A file
// with another name of its own (a hard link) keeps its bytes under that name.
TEST(Files, ALargeReplacedFileGoesAfterTheWriterIsDone) {
  ScratchDir dir;
  dir.Write("big.csv", std::string(size_t(17) << 20, 'o'));
  dir.Write("linked.csv", std::string(size_t(17) << 20, 'l'));
  std::filesystem::create_hard_link(dir / "linked.csv", dir / "other.csv");
  for (const char* name : {"T:\\big.csv", "T:\\linked.csv"}) {
    const HFILE file = win16::CreateReplacement(name);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "new", 3), 3u);
    EXPECT_EQ(win16::CommitReplacementFile(file), TRUE);
  }
  EXPECT_EQ(ReadFileBytes(dir / "big.csv"), "new");
  EXPECT_EQ(ReadFileBytes(dir / "linked.csv"), "new");
  EXPECT_EQ(std::filesystem::file_size(dir / "other.csv"), size_t(17) << 20);
  std::vector<std::string> names;
  for (int waited = 0; waited < 200; ++waited) {
    names.clear();
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    if (names.size() == 3) break;
    usleep(10000);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.csv", "linked.csv", "other.csv"}));
}

TEST(Files, AStreamIntoAPipeGetsAMegabyteOfBufferAndAFileIsLeftAlone) {
  // A reader at the other end of a pipe is woken once a megabyte, not every 64 KB.
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  const int reader = open((dir / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const HFILE fifo = win16::CreateOutput("T:\\out.fifo");
  ASSERT_NE(fifo, HFILE_ERROR);
  ASSERT_TRUE(win16::IsStream(fifo));
  const int before = fcntl(reader, F_GETPIPE_SZ);
  win16::ReadyStreamForWriting(fifo);
  EXPECT_EQ(fcntl(reader, F_GETPIPE_SZ), std::max(before, 1 << 20));
  EXPECT_EQ(_lwrite(fifo, "x", 1), 1u);
  char got = 0;
  EXPECT_EQ(read(reader, &got, 1), 1);
  EXPECT_EQ(got, 'x');
  _lclose(fifo);
  close(reader);
  // A plain file's handle: nothing happens to it, and it writes as before.
  const HFILE file = _lcreat("T:\\plain.txt", 0);
  ASSERT_NE(file, HFILE_ERROR);
  win16::ReadyStreamForWriting(file);
  EXPECT_EQ(_lwrite(file, "abc", 3), 3u);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(ReadFileBytes(dir / "plain.txt"), "abc");
}

}  // namespace
