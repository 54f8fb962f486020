// Whether there is a display to show windows on.
//
// An X display that is named but does not answer (a DISPLAY left over from an ended
// session, or one that points at a forwarded connection that has gone) counts as none: the
// windowing system would otherwise end the process the moment the first window or message
// box is wanted, and the message the user needed would be lost. So an X display is tried
// once, with a plain connection to its socket, before anything is shown.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/user/windows.h"

namespace win16 {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool ConnectsTo(int family, const sockaddr* address, socklen_t length) {
  const int s = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return false;
  bool connected = connect(s, address, length) == 0;
  if (!connected && errno == EINPROGRESS) {  // a distant server: a short wait for its answer
    pollfd p{s, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    connected = poll(&p, 1, 2000) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  close(s);
  return connected;
}

// The local server's socket, under its abstract name first, as the X library tries it.
bool LocalServerAnswers(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    if (ConnectsTo(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length)) return true;
  }
  return false;
}

bool DistantServerAnswers(const std::string& host, const std::string& number) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + std::atoi(number.c_str()));
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool answers = false;
  for (const addrinfo* a = found; a && !answers; a = a->ai_next)
    answers = ConnectsTo(a->ai_family, a->ai_addr, a->ai_addrlen);
  freeaddrinfo(found);
  return answers;
}

// DISPLAY is [host]:number[.screen]; a form it does not know is left to the windowing
// system to judge.
bool XDisplayAnswers(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return true;
  const std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
  if (host.empty() || host == "unix") return LocalServerAnswers(number);
  if (host.find('/') != std::string::npos) return true;  // a launcher's socket path
  return DistantServerAnswers(host, number);
}

}  // namespace

bool HaveDisplay() {
  if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY")) return true;
  if (!Set("DISPLAY")) return false;
  // Tried once for each name: a display does not come and go while a program runs.
  static std::string tried;
  static bool answers = false;
  if (const char* display = std::getenv("DISPLAY"); tried != display) {
    tried = display;
    answers = XDisplayAnswers(tried);
  }
  return answers;
}

}  // namespace win16
