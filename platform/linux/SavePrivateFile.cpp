// A private file written whole and named without replacing anything.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/RaiseFileError.h"
#include "platform/SaveFile.h"

namespace fm {

void SavePrivateFile(const std::string& path, const void* data, std::size_t size) {
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder + ".frostmark-";
    for (int i = 0; i < 16; ++i) temporary += kLetters[random() % (sizeof kLetters - 1)];
    // The mode is given at creation: the file is never readable by others,
    // whatever the umask, not even before its first byte.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) RaiseErrno<EFCreateError>("Cannot create file", path, errno);

  struct Temporary {
    const std::string& name;
    int fd;
    ~Temporary() {
      if (fd >= 0) ::close(fd);
      if (!name.empty()) ::unlink(name.c_str());
    }
  } temp{temporary, fd};
  // The umask can only take bits away; fchmod makes sure nothing was added
  // by a default ACL either.
  if (::fchmod(fd, 0600) != 0) RaiseErrno<EWriteError>("Cannot write file", path, errno);
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseErrno<EWriteError>("Cannot write file", path, errno);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) RaiseErrno<EWriteError>("Cannot write file", path, errno);
  const int closing = ::close(fd);
  temp.fd = -1;
  if (closing != 0) RaiseErrno<EWriteError>("Cannot write file", path, errno);
  // A hard link takes the name only if it is free: of two writers one wins,
  // and the other learns that the file exists. The temporary name goes.
  if (::link(temporary.c_str(), path.c_str()) != 0)
    RaiseErrno<EFCreateError>("Cannot create file", path, errno);
  ::unlink(temporary.c_str());
  temporary.clear();
  // The folder's entry is on disk before the caller says it is saved.
  if (const int dir =
          ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace fm
