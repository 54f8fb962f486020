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
#include <netdb.h>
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
#include <ctime>
#include <string>
#include <string_view>

#include "platform/kernel/module.h"
#include "platform/user/internal.h"
#include "platform/user/windows.h"

namespace win16 {
namespace {

// A server that takes the call but never sends its answer is given this long.
constexpr int kHandshakeMilliseconds = 3000;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// libxcb's calls that a handshake needs, as the library declares them.
struct XcbConnection;
using XcbConnect = XcbConnection* (*)(const char* display, int* screen);
using XcbHasError = int (*)(XcbConnection*);
using XcbDisconnect = void (*)(XcbConnection*);
using XcbParseDisplay = int (*)(const char* name, char** host, int* display, int* screen);
// xcb_connection_has_error's code for a connection that failed on its socket, as a dropped
// one does; a DISPLAY that cannot be parsed, or names no screen, has codes of its own.
constexpr int kXcbConnectionError = 1;

// How long the handshake is retried when the server drops the connection unanswered. An X
// server with no client left resets itself, and drops every connection that is being made
// meanwhile: a burst of programs that each connect and let go makes it do so again and
// again (seen on Xvfb with twelve programs started at once). Only a server that is there
// is tried again: a DISPLAY of no known form, or one that nobody listens at, is decided at
// once.
constexpr int kRetryMilliseconds = 1000;

// The handshake's child, kept connected until the toolkit has made its own connection, so
// that a program's check never leaves the server without clients while others connect.
pid_t heldChild = -1;
int heldPipe = -1;

int MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// In the child: closes every descriptor but the standard ones and `keep1`, `keep2`, so that
// nothing of the program's (its files, their locks) lives on in it.
void CloseAllBut(int keep1, int keep2) {
  const int low = keep1 < keep2 ? keep1 : keep2, high = keep1 < keep2 ? keep2 : keep1;
  if (low > 3) close_range(3, unsigned(low - 1), 0);
  if (high > low + 1) close_range(unsigned(low + 1), unsigned(high - 1), 0);
  close_range(unsigned(high + 1), ~0U, 0);
}

// Whether a server listens at `display`'s socket: the local one ("", "unix": the abstract
// socket or the file /tmp/.X11-unix/X<n>), or a host's TCP port 6000 + n.
bool ServerListens(XcbParseDisplay parse, const char* name) {
  char* host = nullptr;
  int number = 0, screen = 0;
  if (!parse || !name || !parse(name, &host, &number, &screen)) return false;
  const std::string hostName = host ? host : "";
  std::free(host);
  const auto answers = [](const sockaddr* address, socklen_t length, int family) {
    const int s = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool connected = connect(s, address, length) == 0;
    close(s);
    return connected;
  };
  if (hostName.empty() || hostName == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
      // An abstract name has no NUL at its end; a file's path has one.
      const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (answers(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX)) return true;
    }
    if (!hostName.empty()) return false;  // "unix:" names the local socket alone
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + number);
  if (getaddrinfo(hostName.empty() ? "localhost" : hostName.c_str(), port.c_str(), &hints, &found) != 0)
    return false;
  bool listens = false;
  for (const addrinfo* a = found; a && !listens; a = a->ai_next)
    listens = answers(a->ai_addr, a->ai_addrlen, a->ai_family);
  freeaddrinfo(found);
  return listens;
}

// Connects to the X server named by DISPLAY and completes the handshake; true when the
// server accepted us. The handshake runs in a child process, so that a server that never
// answers costs a bounded wait and leaves nothing behind in this one; a connection the
// server drops is tried again for a moment. An accepted child stays connected until
// ReleaseDisplayCheck.
void ReleaseDisplayCheck();

bool XServerAccepts() {
  ReleaseDisplayCheck();  // a decision made again: the earlier check's child goes
  static void* const xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return false;  // without libxcb the toolkit has no X platform either
  const auto connect = reinterpret_cast<XcbConnect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<XcbHasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<XcbDisconnect>(dlsym(xcb, "xcb_disconnect"));
  const auto parse = reinterpret_cast<XcbParseDisplay>(dlsym(xcb, "xcb_parse_display"));
  if (!connect || !hasError || !disconnect) return false;

  int answer[2], hold[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return false;
  if (pipe2(hold, O_CLOEXEC) != 0) {
    close(answer[0]), close(answer[1]);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(answer[0]), close(answer[1]), close(hold[0]), close(hold[1]);
    return false;
  }
  if (child == 0) {
    CloseAllBut(answer[1], hold[0]);
    // What the library says of a refusal is for us to judge, not for the user's terminal.
    if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, 2);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    XcbConnection* c = nullptr;
    for (int attempt = 1;; ++attempt) {
      c = connect(nullptr, nullptr);
      const int error = c ? hasError(c) : kXcbConnectionError;
      if (error == 0) break;
      if (c) disconnect(c);
      c = nullptr;
      if (error != kXcbConnectionError || MillisecondsSince(start) >= kRetryMilliseconds) break;
      if (attempt == 1 && !ServerListens(parse, std::getenv("DISPLAY"))) break;  // nobody to retry
      usleep(useconds_t(attempt < 20 ? attempt * 5000 : 100000));
    }
    const char accepted = c ? 1 : 0;
    (void)!write(answer[1], &accepted, 1);
    char ignored;
    if (c) {
      while (read(hold[0], &ignored, 1) > 0) {  // until the program's own connection is made
      }
      disconnect(c);
    }
    _exit(0);
  }
  close(answer[1]), close(hold[0]);
  char accepted = 0;
  pollfd p{answer[0], POLLIN, 0};
  int ready;
  while ((ready = poll(&p, 1, kHandshakeMilliseconds + kRetryMilliseconds)) < 0 && errno == EINTR) {
  }
  if (ready != 1 || read(answer[0], &accepted, 1) != 1) accepted = 0;
  close(answer[0]);
  if (accepted == 1) {
    heldChild = child;
    heldPipe = hold[1];
    return true;
  }
  close(hold[1]);
  kill(child, SIGKILL);  // gone already, unless the server kept it waiting
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return false;
}

// Lets the handshake's child go, now that the toolkit holds a connection of its own.
void ReleaseDisplayCheck() {
  if (heldPipe >= 0) close(heldPipe);
  heldPipe = -1;
  if (heldChild > 0) {
    while (waitpid(heldChild, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  heldChild = -1;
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
// Only platforms that put a window on the user's own display count, and Qt's offscreen one,
// which draws into memory and is where the tests run. The console's framebuffer (linuxfb,
// eglfs: Qt aborts where it cannot take it) and a VNC server (a port anyone may connect to)
// are no display of the user's.
bool PlatformUsable(std::string_view name) {
  if (name == "offscreen") return true;
  if (name == "xcb") return !Variable("DISPLAY").empty() && XServerAccepts();
  if (name.substr(0, 7) == "wayland") return WaylandCompositorAnswers();
  return false;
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

bool StartDisplay() {
  if (!HaveDisplay()) return false;
  const bool started = driver::Start(DisplayPlatform(), ProgramName().c_str(), ProgramCaption().c_str());
  ReleaseDisplayCheck();
  return started;
}

}  // namespace win16
