// A memory file (memfd) named through /proc/self/fd: whoever opens the path
// gets a description of its own, which outlives this object's descriptor.
#include "platform/FileOfBytes.h"

#include <sys/mman.h>
#include <unistd.h>

namespace fm {

struct FileOfBytes::Held {
  int fd = -1;
};

FileOfBytes::FileOfBytes(const unsigned char* data, std::size_t size)
    : held_(std::make_unique<Held>()) {
  const int fd = ::memfd_create("frostmark-bytes", MFD_CLOEXEC);
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    written += static_cast<std::size_t>(n);
  }
  held_->fd = fd;
  path_ = "/proc/self/fd/" + std::to_string(fd);
}

FileOfBytes::~FileOfBytes() {
  if (held_->fd >= 0) ::close(held_->fd);
}

}  // namespace fm
