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
// Pair it with `cat SOURCE > EXISTING` (bench/conversion.sh's yardstick), for instance:
//   hyperfine -N 'build/release/bench/parallel_fill mmap 8 dow.csv out.csv' 'sh -c "cat dow.csv > old.csv"'
//   parallel_fill MODE THREADS SOURCE DESTINATION
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: parallel_fill write|pwrite|mmap|populate|release THREADS SOURCE DESTINATION\n");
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
