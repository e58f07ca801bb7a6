// An owner of a file descriptor, for the Linux files of the platform layer.
#pragma once

#include <unistd.h>

#include <utility>

namespace plat {

// One open file descriptor, closed when it goes (or by close(), which says
// whether the system took the last writes).
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace plat
