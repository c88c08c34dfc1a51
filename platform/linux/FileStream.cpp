// File streams on Linux, on the system's file descriptors.
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

namespace {

// An unnamed file in the temporary folder, readable and writable by us alone.
int OpenAnonymousFile(std::string* folder_out) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  *folder_out = folder;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = folder + "/frostmark-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace

std::unique_ptr<TFileStream> TFileStream::CreateSpool(const std::string& name,
                                                      std::string* folder) {
  std::unique_ptr<TFileStream> spool(new TFileStream());
  spool->path_ = name;
  spool->fd_ = OpenAnonymousFile(folder);
  if (spool->fd_ < 0) RaiseErrno<EFCreateError>("Cannot create file", *folder, errno);
  return spool;
}

void TFileStream::WriteAll(const char* data, std::size_t size, const std::string& folder) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseErrno<EWriteError>("Cannot write file", folder, n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

std::size_t TFileStream::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) RaiseErrno<EReadError>("Cannot read file", path_, errno);
  }
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) RaiseErrno<EReadError>("Cannot read file", path_, errno);
  }
}

}  // namespace fm
