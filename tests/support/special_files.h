// Names in a folder that are not plain files, as a hostile user or a confused one leaves
// them where a price file or a settings file is expected: a FIFO nobody writes to, a link
// to a device that never ends, a folder and a socket.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

class SpecialFiles {
 public:
  // Makes fifo.txt, zero.txt (a link to /dev/zero), folder.txt and sock.txt in `folder`.
  explicit SpecialFiles(const std::filesystem::path& folder) {
    made_ = mkfifo((folder / "fifo.txt").c_str(), 0600) == 0;
    std::filesystem::create_symlink("/dev/zero", folder / "zero.txt");
    std::filesystem::create_directory(folder / "folder.txt");
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder / "sock.txt").string();
    made_ = made_ && path.size() < sizeof address.sun_path;
    if (made_) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    made_ = made_ && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SpecialFiles() { close(socket_); }
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;

  bool made() const { return made_; }
  // Their DOS names on drive T:, the scratch folder's drive.
  static constexpr const char* kNames[] = {"T:\\fifo.txt", "T:\\zero.txt", "T:\\folder.txt", "T:\\sock.txt"};

 private:
  int socket_ = -1;
  bool made_ = false;
};
