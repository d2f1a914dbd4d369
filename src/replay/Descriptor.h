#pragma once

#include <unistd.h>

namespace brakkafell {

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int _fd) : fd(_fd) {}
  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd; }

 private:
  int fd;
};

}  // namespace brakkafell
