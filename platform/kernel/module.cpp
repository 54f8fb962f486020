// The running program's name and instances.
#include "platform/kernel/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/dospath.h"
#include "platform/kernel/testing.h"
#include "platform/kernel/text.h"

namespace win16 {
namespace {

std::string& Name() {
  static std::string name = "program";
  return name;
}

}  // namespace

bool SharedLibrary::Load(const char* soname) {
  soname_ = soname;
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) failure_ = std::string(soname) + " could not be loaded (" + dlerror() + ")";
  return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) {
  void* const symbol = handle_ ? dlsym(handle_, name) : nullptr;
  if (!symbol) failure_ = soname_ + " has no " + name;
  return symbol;
}

std::string ProgramNameOf(const std::string& path) {
  std::string name = path;
  if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void SetProgramPath(const char* argv0) {
  if (!argv0 || !*argv0) return;
  Name() = ProgramNameOf(argv0);
}

const std::string& ProgramName() { return Name(); }

namespace {

std::string& Caption() {
  static std::string caption;
  return caption;
}

}  // namespace

void SetProgramCaption(const std::string& caption) { Caption() = caption; }
const std::string& ProgramCaption() { return Caption().empty() ? Name() : Caption(); }

namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void SetProgramArguments(int count, const char* const* arguments) {
  Arguments().assign(arguments, arguments + count);
}

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

std::string& ModuleOverride() {
  static std::string path;
  return path;
}

void OverrideModuleFileName(const std::string& hostPath) { ModuleOverride() = hostPath; }

std::string ModuleHostPath() {
  if (!ModuleOverride().empty()) return ModuleOverride();
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, size_t(n));
}

std::string ModuleFileName() {
  const std::string host = ModuleHostPath();
  return host.empty() ? std::string() : HostToDosPath(host);
}

namespace {

// A folder that this user alone can create files in: a real folder (no link), the user's
// own, that nobody else may write to.
bool IsOwnFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && path[0] == '/' && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

// Where the instance locks are kept: $XDG_RUNTIME_DIR, the session's own folder; else a
// folder of the user's own in /tmp, made 0700 (a name another user made first is not used);
// else one in the home folder. Never $TMPDIR: two starts with different ones are still two
// instances of one program.
std::string InstanceFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsOwnFolder(runtime)) return runtime;
  const std::string own = "/tmp/pricemill-" + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  if (IsOwnFolder(own)) return own;
  const std::string cache = UserCacheFolder();
  mkdir(cache.c_str(), 0700);
  const std::string home = cache + "/pricemill";
  mkdir(home.c_str(), 0700);
  return IsOwnFolder(home) ? home : std::string();
}

}  // namespace

int TakeProcessLock(const std::string& path, ProcessLock& result) {
  result = ProcessLock::Unusable;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    if (fd >= 0) close(fd);
    return -1;  // not a lock of ours
  }
  // Only one open can hold it, so of two programs started in the same instant exactly one
  // takes it; the holder keeps the descriptor open for as long as it holds the lock.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    result = ProcessLock::Taken;
    return fd;
  }
  if (errno == EWOULDBLOCK) result = ProcessLock::HeldElsewhere;
  close(fd);
  return -1;
}

bool AnotherInstanceRuns() {
  static const bool another = [] {
    // One lock per user and program file, whatever name the program was started by (a link)
    // and whatever folder it was started from: the file's device and inode. Better two
    // instances than none where no lock can be had.
    struct stat program;
    const std::string folder = InstanceFolder();
    if (folder.empty() || stat("/proc/self/exe", &program) != 0) return false;
    const std::string path = folder + "/instance-" + std::to_string(getuid()) + "-" +
                             std::to_string(program.st_dev) + "-" + std::to_string(program.st_ino) + ".lock";
    ProcessLock result;
    TakeProcessLock(path, result);  // held for as long as the process runs: never closed
    return result == ProcessLock::HeldElsewhere;
  }();
  return another;
}

}  // namespace win16

int GetModuleFileName(HINSTANCE, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::string name = win16::ModuleFileName();
  return int(win16::CopyCut(name, buffer, size_t(size)));
}
