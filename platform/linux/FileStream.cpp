// File streams on Linux, on the system's file descriptors.
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/RaiseFileError.h"

namespace fm {

TFileStream::TFileStream(const std::string& path) : path_(path) {
  // Opening a device node can act on the device (a tty takes control, a tape
  // rewinds, a watchdog starts), so the path is only looked at first: O_PATH
  // opens nothing for reading.
  const int handle = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (handle < 0) RaiseErrno<EFOpenError>("Cannot open file", path, errno);
  struct stat st {};
  if (::fstat(handle, &st) != 0) {
    const int error = errno;
    ::close(handle);
    RaiseErrno<EFOpenError>("Cannot open file", path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(handle);
    Raise<EFNotRegularFile>("Cannot open file", path, "Not a regular file");
  }
  // The file looked at is the one opened, whatever the path names by now.
  fd_ = ::open(("/proc/self/fd/" + std::to_string(handle)).c_str(), O_RDONLY | O_CLOEXEC);
  int error = errno;
  if (fd_ < 0 && error == ENOENT) {
    // No /proc: open the path itself, without waiting on a FIFO put there
    // meanwhile, and keep it only if it is still the same file.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    error = errno;
    struct stat now {};
    if (fd_ >= 0 &&
        (::fstat(fd_, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
      ::close(fd_);
      fd_ = -1;
      error = ESTALE;
    }
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ::close(handle);
  if (fd_ < 0) RaiseErrno<EFOpenError>("Cannot open file", path, error);
  size_ = static_cast<std::uint64_t>(st.st_size);
}

TFileStream::TFileStream(int fd, std::string name)
    : path_(std::move(name)), fd_(fd), owned_(false) {}

TFileStream::~TFileStream() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) RaiseErrno<EReadError>("Cannot read file", path_, errno);
  }
}

}  // namespace fm
