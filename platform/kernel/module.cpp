// The running program's name and instances.
#include "platform/kernel/text.h"
#include "platform/kernel/module.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/dospath.h"

namespace win16 {
namespace {

std::string& Name() {
  static std::string name = "program";
  return name;
}

}  // namespace

void SetProgramPath(const char* argv0) {
  if (!argv0 || !*argv0) return;
  std::string name = argv0;
  if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  Name() = name;
}

const std::string& ProgramName() { return Name(); }

std::string& ModuleOverride() {
  static std::string path;
  return path;
}

void OverrideModuleFileName(const std::string& hostPath) { ModuleOverride() = hostPath; }

std::string ModuleFileName() {
  if (!ModuleOverride().empty()) return HostToDosPath(ModuleOverride());
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return HostToDosPath(std::string(path, size_t(n)));
}

bool AnotherInstanceRuns() {
  static const bool another = [] {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = runtime && *runtime ? runtime : temporary && *temporary ? temporary : "/tmp";
    const std::string path = folder + "/win16-" + Name() + "-" + std::to_string(getuid()) + ".instances";
    // Every instance holds a read lock on the file for as long as it runs; a write lock that
    // cannot be had means somebody else holds one. The descriptor stays open on purpose.
    // The temporary folder is shared: never follow a link planted under our name.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool others = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    struct flock mine {};
    mine.l_type = F_RDLCK;
    mine.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &mine);
    return others;
  }();
  return another;
}

}  // namespace win16

int GetModuleFileName(HINSTANCE, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::string name = win16::ModuleFileName();
  return int(win16::CopyCut(name, buffer, size_t(size)));
}
