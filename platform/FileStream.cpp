// POSIX file streams.
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fm {
namespace {

std::string Reason(int error) { return std::strerror(error); }

template <typename Error>
[[noreturn]] void Raise(const char* what, const std::string& path, const std::string& reason) {
  throw Error(std::string(what) + " \"" + path + "\". " + reason, reason);
}

// The process's file mode mask, read without changing it (umask() would set it,
// for a moment, for every thread).
mode_t CurrentUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  mode_t mask = 022;
  if (status == nullptr) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

}  // namespace

TFileStream::TFileStream(const std::string& path, FileMode) : path_(path) {
  // O_NONBLOCK keeps open() from waiting for a FIFO's writer; it is cleared
  // again once the file is known to be regular.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) Raise<EFOpenError>("Cannot open file", path, Reason(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    Raise<EFOpenError>("Cannot open file", path, "Not a regular file");
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(st.st_size);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Raise<EReadError>("Cannot read file", path_, Reason(errno));
  }
}

void WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  const auto slash = path.find_last_of('/');
  // The folder part, "" for a bare name: npos + 1 is 0.
  const std::string folder = path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) Raise<EFCreateError>("Cannot create file", path, "No file name");

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Raise<EFCreateError>("Cannot create file", path, Reason(EISDIR));
  }

  std::string temp = folder + "." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) Raise<EFCreateError>("Cannot create file", path, Reason(errno));
  temp.assign(name.data());

  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    Raise<EWriteError>("Cannot write file", path, Reason(error));
  };

  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp creates 0600; a saved report gets the permissions of a new file.
  ::fchmod(fd, 0666 & ~CurrentUmask());
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Raise<EWriteError>("Cannot write file", path, Reason(error));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    Raise<EFCreateError>("Cannot create file", path, Reason(error));
  }
}

}  // namespace fm
