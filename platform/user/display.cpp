// Whether there is a display to show windows on, and which of the toolkit's platforms shows
// them.
//
// The windowing system ends the process the moment it cannot use the display it was told
// to use, and the message the user needed would be lost with it. So a display counts only
// when the connection the toolkit would make succeeds: for X, a real handshake through
// libxcb (the library the toolkit's X platform itself uses), with the same DISPLAY and the
// same authorisation; for Wayland, the compositor's socket, and only when the toolkit has
// its Wayland platform at all. A server that refuses us (no authorisation after `su`), a
// socket that accepts and closes (a stale forwarded display), one that never answers, a
// malformed DISPLAY, a WAYLAND_DISPLAY left over from another session: each is no display,
// and the program runs headless. libxcb is loaded only when a display is first asked about,
// so a conversion from the command line never maps it.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/user/windows.h"

namespace win16 {
namespace {

// A server that takes the call but never sends its answer is given this long.
constexpr int kHandshakeMilliseconds = 3000;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// libxcb's three calls that a handshake needs, as the library declares them.
struct XcbConnection;
using XcbConnect = XcbConnection* (*)(const char* display, int* screen);
using XcbHasError = int (*)(XcbConnection*);
using XcbDisconnect = void (*)(XcbConnection*);

// Connects to the X server named by DISPLAY and completes the handshake; true when the
// server accepted us. The handshake runs in a child process, so that a server that never
// answers costs a bounded wait and leaves nothing behind in this one.
bool XServerAccepts() {
  static void* const xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return false;  // without libxcb the toolkit has no X platform either
  const auto connect = reinterpret_cast<XcbConnect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<XcbHasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<XcbDisconnect>(dlsym(xcb, "xcb_disconnect"));
  if (!connect || !hasError || !disconnect) return false;

  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(answer[0]), close(answer[1]);
    return false;
  }
  if (child == 0) {
    close(answer[0]);
    // What the library says of a refusal is for us to judge, not for the user's terminal.
    if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, 2);
    XcbConnection* c = connect(nullptr, nullptr);
    const char accepted = c && hasError(c) == 0 ? 1 : 0;
    if (c) disconnect(c);
    (void)!write(answer[1], &accepted, 1);
    _exit(0);
  }
  close(answer[1]);
  char accepted = 0;
  pollfd p{answer[0], POLLIN, 0};
  int ready;
  while ((ready = poll(&p, 1, kHandshakeMilliseconds)) < 0 && errno == EINTR) {
  }
  if (ready != 1 || read(answer[0], &accepted, 1) != 1) accepted = 0;
  close(answer[0]);
  kill(child, SIGKILL);  // gone already, unless the server kept it waiting
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return accepted == 1;
}

bool PluginInstalled(const std::string& name) {
  std::string folders = Variable("QT_PLUGIN_PATH");
  folders += std::string(folders.empty() ? "" : ":") + PRICEMILL_QT_PLUGINS;
  for (size_t at = 0; at <= folders.size();) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string file = folders.substr(at, end - at) + "/platforms/libq" + name + ".so";
    struct stat st;
    if (end > at && stat(file.c_str(), &st) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The compositor named by WAYLAND_DISPLAY takes calls on its socket, and the toolkit can
// speak to it.
bool WaylandCompositorAnswers() {
  std::string path = Variable("WAYLAND_DISPLAY");
  if (path.empty() || !PluginInstalled("wayland-generic")) return false;
  if (path[0] != '/') {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = runtime + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  const bool answers = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return answers;
}

// Whether the toolkit's platform `name` (a QT_QPA_PLATFORM entry, without its options)
// can show windows here.
bool PlatformUsable(std::string_view name) {
  if (name == "offscreen" || name == "minimal") return true;  // draws into memory
  if (name == "xcb") return !Variable("DISPLAY").empty() && XServerAccepts();
  if (name.substr(0, 7) == "wayland") return WaylandCompositorAnswers();
  return PluginInstalled(std::string(name));
}

// The platform to start the toolkit on, or an empty text for none. A QT_QPA_PLATFORM the
// user set is honoured, the first of its entries that can be used; otherwise X, then
// Wayland.
std::string ChoosePlatform() {
  const std::string requested = Variable("QT_QPA_PLATFORM");
  if (!requested.empty()) {
    for (size_t at = 0; at <= requested.size();) {
      size_t end = requested.find(';', at);
      if (end == std::string::npos) end = requested.size();
      const std::string entry = requested.substr(at, end - at);
      if (!entry.empty() && PlatformUsable(std::string_view(entry).substr(0, entry.find(':')))) return entry;
      at = end + 1;
    }
    return {};
  }
  if (PlatformUsable("xcb")) return "xcb";
  if (PlatformUsable("wayland")) return "wayland";
  return {};
}

// The decision, made again only when the variables that name the display change: a
// display does not come and go while a program runs.
const std::string& Platform() {
  static std::string tried = "\n";
  static std::string platform;
  const std::string names = Variable("QT_QPA_PLATFORM") + "\n" + Variable("DISPLAY") + "\n" +
                            Variable("WAYLAND_DISPLAY") + "\n" + Variable("XAUTHORITY");
  if (names != tried) {
    tried = names;
    platform = ChoosePlatform();
  }
  return platform;
}

}  // namespace

bool HaveDisplay() { return !Platform().empty(); }

const char* DisplayPlatform() { return HaveDisplay() ? Platform().c_str() : nullptr; }

}  // namespace win16
