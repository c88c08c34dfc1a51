// POSIX file streams.
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace fm {
namespace {

std::string Reason(int error) { return std::strerror(error); }

template <typename Error>
[[noreturn]] void Raise(const char* what, const std::string& path, const std::string& reason,
                        int code = 0) {
  throw Error(std::string(what) + " \"" + path + "\". " + reason, reason, code);
}

template <typename Error>
[[noreturn]] void RaiseErrno(const char* what, const std::string& path, int error) {
  Raise<Error>(what, path, Reason(error), error);
}

}  // namespace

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

namespace {

// The folder part of path ("" for a bare name: npos + 1 is 0) and its last part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return {path.substr(0, slash + 1), slash == std::string::npos ? path : path.substr(slash + 1)};
}

// A free name for a temporary file in folder. It is short whatever the target's
// name, so a legal name of up to 255 bytes never grows past the limit.
std::string TemporaryName(const std::string& folder) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = folder + ".frostmark-";
  for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Gives the finished anonymous file fd a name in folder; the name, or empty
// with errno set.
std::string LinkUnderTemporaryName(int fd, const std::string& folder) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(folder);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// Creates a new, empty temporary file in folder under a free name (set in name).
int CreateTemporaryFile(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(folder);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         bool replace) {
  const auto [folder, base] = SplitPath(path);
  if (base.empty()) Raise<EFCreateError>("Cannot create file", path, "No file name");

  // Only a regular file is ever replaced: renaming over a FIFO, a device node
  // or a socket would destroy it, and writing into one is no save.
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) RaiseErrno<EFCreateError>("Cannot create file", path, EISDIR);
    if (!S_ISREG(old.st_mode))
      Raise<EFCreateError>("Cannot create file", path, "Not a regular file");
    if (!replace) RaiseErrno<EFCreateError>("Cannot create file", path, EEXIST);
    // A file its user may not write is not replaced, as a shell's redirection
    // would not write it.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseErrno<EFCreateError>("Cannot create file", path, errno);
    }
  }

  // The bytes go to an anonymous file that gets a name only once it is
  // complete, so an interrupted save leaves nothing behind. Where the file
  // system has no anonymous files, a named temporary file stands in for it.
  const std::string where = folder.empty() ? "." : folder;
  // An anonymous file is named through /proc.
  const bool anonymous = ::access("/proc/self/fd", X_OK) == 0;
  std::string temp;
  int fd = anonymous ? ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  if (fd < 0 && (!anonymous || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd = CreateTemporaryFile(folder, temp);
  }
  if (fd < 0) RaiseErrno<EFCreateError>("Cannot create file", path, errno);

  auto fail = [&](int error, bool writing) {
    ::close(fd);
    if (!temp.empty()) ::unlink(temp.c_str());
    if (writing) RaiseErrno<EWriteError>("Cannot write file", path, error);
    RaiseErrno<EFCreateError>("Cannot create file", path, error);
  };

  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, true);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (exists) {
    // The new report keeps what the user gave the old one: its owner and group
    // where the process may set them, and its permission bits.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither may be set: the report belongs to whoever saves it, as a new one would.
    }
    if (::fchmod(fd, old.st_mode & 0777) != 0) fail(errno, true);
  }
  if (::fsync(fd) != 0) fail(errno, true);

  if (temp.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // A new name: linked in at once, and never over a file that appeared meanwhile.
    if (!exists &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      ::close(fd);
      return;
    }
    if (!exists && (errno != EEXIST || !replace)) fail(errno, false);
    temp = LinkUnderTemporaryName(fd, folder);
    if (temp.empty()) fail(errno, false);
  }
  auto fail_named = [&](int error) {
    ::unlink(temp.c_str());
    RaiseErrno<EFCreateError>("Cannot create file", path, error);
  };
  if (::close(fd) != 0) fail_named(errno);
  if (replace) {
    // The complete file takes the old one's place in one step.
    if (::rename(temp.c_str(), path.c_str()) != 0) fail_named(errno);
    return;
  }
  // A named temporary file only: a link never goes over a file that appeared meanwhile.
  if (::link(temp.c_str(), path.c_str()) != 0) fail_named(errno);
  ::unlink(temp.c_str());
}

}  // namespace fm
