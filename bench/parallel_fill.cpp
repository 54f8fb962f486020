// What filling a new file's pages from several threads gains over one write() stream on this
// machine's file system: the measurement behind the converter writing its CSV from one thread.
// It writes the bytes of SOURCE (already in memory) into a new file, flushed to the disk and
// renamed over DESTINATION as the converter makes its CSV, in 2 MB pieces, in one of these ways:
//   write     one thread, write() of each piece in turn (what the converter's writer does)
//   pwrite    THREADS threads, pwrite() of every THREADS-th piece at its offset
//   mmap      THREADS threads copying their pieces into a shared mapping of the file, sized
//             first with ftruncate (a full disk would end the process with SIGBUS)
//   populate  the same, each piece's pages made first with MADV_POPULATE_WRITE, which says
//             when the disk is full instead
//   release   each piece mapped on its own, its pages made first, copied and unmapped at
//             once, so that no thread tears down the whole mapping at the end
//   ahead     one thread write()s every piece as in `write`, while THREADS processes of
//             their own make the file's pages ahead of it (each maps its 8 MB steps of the
//             file, makes their pages with MADV_POPULATE_WRITE and unmaps them, at most four
//             steps ahead): the writer then copies into pages that are there. Only the writer
//             sizes the file (ftruncate, growing it ahead of its writes, never below them, and
//             to its length at the end), and a process of its own unmapping disturbs no
//             thread of the writer's.
// Pair it with `cat SOURCE > EXISTING` (bench/conversion.sh's yardstick), for instance:
//   hyperfine -N 'build/release/bench/parallel_fill mmap 8 dow.csv out.csv' 'sh -c "cat dow.csv > old.csv"'
//   parallel_fill MODE THREADS SOURCE DESTINATION
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace {

constexpr size_t kPiece = size_t(2) << 20;

bool WriteAll(int fd, const char* bytes, size_t count, off_t offset, bool at) {
  for (size_t done = 0; done < count;) {
    const ssize_t n = at ? pwrite(fd, bytes + done, count - done, offset + off_t(done))
                         : write(fd, bytes + done, count - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The writer's progress, in memory shared with the processes that make pages ahead of it.
struct Progress {
  std::atomic<std::uint64_t> written{0};  // bytes the writer has written
  std::atomic<std::uint64_t> sized{0};    // the file's size, which the writer keeps ahead
  std::atomic<bool> done{false};
};

constexpr size_t kStep = size_t(8) << 20;
constexpr size_t kStepsAhead = 4;

// A process of its own that makes the pages of every `helpers`-th step from `first` on, each
// once the file is that large and the writer no more than kStepsAhead steps behind it.
pid_t StartMaker(int fd, Progress* progress, size_t first, size_t helpers) {
  const pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (std::uint64_t at = first * kStep;; at += helpers * kStep) {
    while (!progress->done && (progress->sized < at + kStep || at > progress->written + kStepsAhead * kStep))
      usleep(20);
    if (progress->done) _exit(0);
    void* map = mmap(nullptr, kStep, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(at));
    if (map == MAP_FAILED) _exit(1);
    const bool made = madvise(map, kStep, MADV_POPULATE_WRITE) == 0;  // a full disk ends it
    munmap(map, kStep);
    if (!made) _exit(1);
  }
}

// Writes [source, source + size) as `write` does while `helpers` processes make its pages.
bool WriteWithPagesMadeAhead(int out, const char* source, size_t size, size_t helpers) {
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  Progress* const progress = new (shared) Progress;
  std::vector<pid_t> makers;
  for (size_t k = 0; k < helpers; ++k)
    if (const pid_t child = StartMaker(out, progress, k, helpers); child > 0) makers.push_back(child);
  bool ok = true;
  for (size_t at = 0; at < size && ok; at += kPiece) {
    const size_t count = std::min(kPiece, size - at);
    // The file grows ahead of the writes, so that the makers may map it there.
    const std::uint64_t wanted = (at + count + kStepsAhead * kStep) / kStep * kStep;
    if (progress->sized < wanted) {
      ok = ftruncate(out, off_t(wanted)) == 0;
      progress->sized = wanted;
    }
    ok = ok && WriteAll(out, source + at, count, off_t(at), true);
    progress->written = at + count;
  }
  progress->done = true;
  for (const pid_t child : makers) waitpid(child, nullptr, 0);
  return ok && ftruncate(out, off_t(size)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(
        stderr, "usage: parallel_fill write|pwrite|mmap|populate|release|ahead THREADS SOURCE DESTINATION\n");
    return 2;
  }
  const std::string mode = argv[1];
  const size_t threads = size_t(std::max(1, std::atoi(argv[2])));
  const int in = open(argv[3], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || st.st_size == 0) return std::perror(argv[3]), 1;
  const size_t size = size_t(st.st_size);
  // The bytes in memory first, as the converter's records are when they are written.
  void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
  if (mapped == MAP_FAILED) return std::perror("mmap"), 1;
  const char* const source = static_cast<const char*>(mapped);
  const std::string temporary = std::string(argv[4]) + ".fill-new";
  const int out = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return std::perror(temporary.c_str()), 1;

  bool ok = true;
  if (mode == "write") {
    for (size_t at = 0; at < size && ok; at += kPiece)
      ok = WriteAll(out, source + at, std::min(kPiece, size - at), 0, false);
  } else if (mode == "ahead") {
    ok = WriteWithPagesMadeAhead(out, source, size, threads);
  } else if (mode == "pwrite" || mode == "mmap" || mode == "populate" || mode == "release") {
    char* target = nullptr;  // the whole file's mapping, for mmap and populate
    if (mode != "pwrite" && ftruncate(out, off_t(size)) != 0) return std::perror("ftruncate"), 1;
    if (mode == "mmap" || mode == "populate") {
      void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, out, 0);
      if (map == MAP_FAILED) return std::perror("mmap"), 1;
      target = static_cast<char*>(map);
    }
    // One piece into the file; false when that failed.
    const auto fill = [&](size_t at, size_t count) {
      if (mode == "pwrite") return WriteAll(out, source + at, count, off_t(at), true);
      if (mode == "release") {
        void* map = mmap(nullptr, count, PROT_READ | PROT_WRITE, MAP_SHARED, out, off_t(at));
        if (map == MAP_FAILED) return false;
        const bool made = madvise(map, count, MADV_POPULATE_WRITE) == 0;
        if (made) std::memcpy(map, source + at, count);
        munmap(map, count);
        return made;
      }
      if (mode == "populate" && madvise(target + at, count, MADV_POPULATE_WRITE) != 0) return false;
      std::memcpy(target + at, source + at, count);
      return true;
    };
    std::vector<std::thread> pool;
    std::vector<char> failed(threads, 0);
    for (size_t k = 0; k < threads; ++k) {
      pool.emplace_back([&, k] {
        for (size_t at = k * kPiece; at < size && !failed[k]; at += threads * kPiece)
          failed[k] = !fill(at, std::min(kPiece, size - at));
      });
    }
    for (std::thread& t : pool) t.join();
    ok = std::count(failed.begin(), failed.end(), 1) == 0;
    if (target) munmap(target, size);
  } else {
    std::fprintf(stderr, "parallel_fill: no such mode: %s\n", mode.c_str());
    return 2;
  }
  if (!ok || fsync(out) != 0 || close(out) != 0 || rename(temporary.c_str(), argv[4]) != 0) {
    unlink(temporary.c_str());
    return std::perror(argv[4]), 1;
  }
  return 0;
}
