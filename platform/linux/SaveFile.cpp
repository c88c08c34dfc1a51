// Saving a file: the target checked, the temporary written, then published;
// or, for a file that must keep its inode, written in place.
#include "platform/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/EscapeControl.h"
#include "platform/RaiseFileError.h"

namespace fm {
namespace {

[[noreturn]] void RaiseCreate(const std::string& path, const std::string& reason, int code = 0) {
  Raise<EFCreateError>("Cannot create file", path, reason, code);
}
[[noreturn]] void RaiseCreateErrno(const std::string& path, int error) {
  RaiseErrno<EFCreateError>("Cannot create file", path, error);
}
[[noreturn]] void RaiseWriteErrno(const std::string& path, int error) {
  RaiseErrno<EWriteError>("Cannot write file", path, error);
}

// The folder part of path, ending in '/' ("" for a bare name: npos + 1 is 0).
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); }

std::string FolderOrHere(const std::string& folder) { return folder.empty() ? "." : folder; }

// Whether a new file made by this process could be given this owner and group.
bool CanGiveOwnership(uid_t owner, gid_t group) {
  if (::geteuid() == 0) return true;
  if (owner != ::geteuid()) return false;
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// An ACL is kept in an extended attribute too: either makes a file that a new
// one would not equal.
bool HasExtendedAttributes(const std::string& file) {
  const ssize_t size = ::llistxattr(file.c_str(), nullptr, 0);
  return size > 0;
}

std::string ReadLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return target;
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

// Writes size bytes at offset.
void WriteAll(int fd, const void* data, std::size_t size, const std::string& path,
              off_t offset = 0) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, p, left, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseWriteErrno(path, errno);
    }
    p += n;
    offset += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A temporary file beside the target: anonymous where the file system has
// them, else named. Closed, and removed when it has a name, unless published.
class TemporaryFile {
 public:
  explicit TemporaryFile(const SaveTarget& target) : target_(target) {
    const std::string folder = FolderOf(target.file);
    // An anonymous file is named through /proc.
    const bool anonymous = ::access("/proc/self/fd", X_OK) == 0;
    // A replacement gets the old file's mode once written; until then no one
    // else may open it (a named one could be).
    const mode_t mode = target.exists ? 0600 : 0666;
    if (anonymous) {
      fd_ = ::open(FolderOrHere(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    }
    if (fd_ < 0 && (!anonymous || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        name_ = TemporaryName(folder);
        fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
      }
      if (fd_ < 0) name_.clear();
    }
    if (fd_ < 0) RaiseCreateErrno(target.path, errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }

  // Gives the file a name in its folder if it has none yet.
  void Name() {
    if (!name_.empty()) return;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const std::string folder = FolderOf(target_.file);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName(folder);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        return;
      }
      if (errno != EEXIST) break;
    }
    RaiseCreateErrno(target_.path, errno);
  }

  // Links the complete file in as a new name, never over a file that appeared
  // meanwhile.
  void LinkAsNew() {
    int result = 0;
    if (name_.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.file.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      result = ::link(name_.c_str(), target_.file.c_str());
    }
    if (result != 0) RaiseCreateErrno(target_.path, errno);
    Close();
  }

  // Puts the complete file in the old one's place in one step.
  void RenameOver() {
    Name();
    Close();
    if (::rename(name_.c_str(), target_.file.c_str()) != 0) RaiseCreateErrno(target_.path, errno);
    name_.clear();
  }

 private:
  void Close() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) RaiseWriteErrno(target_.path, errno);
  }

  const SaveTarget& target_;
  int fd_ = -1;
  std::string name_;
};

// Step 2: the complete bytes in a temporary file beside the target, with the
// old file's permission bits, owner and group.
void WriteTemporary(TemporaryFile& temp, const SaveTarget& target, const void* data,
                    std::size_t size) {
  const int fd = temp.fd();
  WriteAll(fd, data, size, target.path);
  if (target.exists) {
    if (::fchown(fd, target.owner, target.group) != 0) RaiseWriteErrno(target.path, errno);
    // The folder's default ACL would give the new file access the old one did
    // not have: the permission bits alone speak for it, as they did for the old.
    if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
      RaiseWriteErrno(target.path, errno);
    }
    if (::fchmod(fd, target.mode) != 0) RaiseWriteErrno(target.path, errno);
  }
  if (::fsync(fd) != 0) RaiseWriteErrno(target.path, errno);
}

// Step 3: the temporary file takes its name.
void Publish(TemporaryFile& temp, const SaveTarget& target) {
  if (!target.exists) {
    temp.LinkAsNew();
    return;
  }
  // What was checked is what is replaced: another file put there meanwhile
  // (a link, a FIFO) is left alone.
  struct stat now {};
  if (::lstat(target.file.c_str(), &now) != 0) RaiseCreateErrno(target.path, errno);
  if (now.st_dev != target.device || now.st_ino != target.inode) {
    RaiseCreate(target.path, "The file changed while it was saved");
  }
  temp.RenameOver();
}

// Makes sure the file has room for size bytes before any old byte is
// overwritten, so that a full disk changes nothing, and returns how many of the
// first bytes are still to be written. Where the file system can reserve space
// it does (none written yet); where it cannot (ext2, exFAT, NFSv3), the part
// past the old end is written first, and cut off again when that fails: the old
// bytes' blocks are then all the overwrite needs.
std::size_t MakeRoom(int fd, std::size_t old_size, const void* data, std::size_t size,
                     const std::string& path) {
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) {
    return size;
  }
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) RaiseWriteErrno(path, errno);
  if (size <= old_size) return size;
  try {
    WriteAll(fd, static_cast<const unsigned char*>(data) + old_size, size - old_size, path,
             static_cast<off_t>(old_size));
    if (::fsync(fd) != 0) RaiseWriteErrno(path, errno);
  } catch (...) {
    static_cast<void>(::ftruncate(fd, static_cast<off_t>(old_size)));
    throw;
  }
  return old_size;
}

// The file rewritten in place: only once the whole content is at hand, with
// room for it made first.
void WriteInPlace(const SaveTarget& target, const void* data, std::size_t size) {
  const int fd = ::open(target.file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseCreateErrno(target.path, errno);
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  struct stat now {};
  if (::fstat(fd, &now) != 0) RaiseCreateErrno(target.path, errno);
  if (now.st_dev != target.device || now.st_ino != target.inode || !S_ISREG(now.st_mode)) {
    RaiseCreate(target.path, "The file changed while it was saved");
  }
  WriteAll(fd, data, MakeRoom(fd, static_cast<std::size_t>(now.st_size), data, size, target.path),
           target.path);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) RaiseWriteErrno(target.path, errno);
  if (::fsync(fd) != 0) RaiseWriteErrno(target.path, errno);
  if (::close(std::exchange(closer.fd, -1)) != 0) RaiseWriteErrno(target.path, errno);
}

}  // namespace

SaveTarget CheckSaveTarget(const std::string& path, bool replace) {
  SaveTarget target;
  target.path = path;
  target.file = path;
  if (path.empty() || path.back() == '/') RaiseCreate(path, "No file name");

  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) RaiseCreateErrno(path, errno);
    return target;  // a new file
  }
  if (S_ISLNK(st.st_mode)) {
    // The link leads to the file that is saved; the link itself stays.
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        RaiseCreate(path, "Broken symbolic link to " + EscapeControl(ReadLink(path)), ENOENT);
      }
      RaiseCreateErrno(path, errno);
    }
  }
  if (S_ISDIR(st.st_mode)) RaiseCreateErrno(path, EISDIR);
  // Renaming over a FIFO, a device node or a socket would destroy it, and
  // writing into one is no save.
  if (!S_ISREG(st.st_mode)) RaiseCreate(path, "Not a regular file");
  if (!replace) RaiseCreateErrno(path, EEXIST);
  // A file its user may not write is not replaced, as a shell's redirection
  // would not write it.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) RaiseCreateErrno(path, errno);
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) RaiseCreateErrno(path, errno);
  target.file = resolved;
  std::free(resolved);

  target.exists = true;
  target.device = st.st_dev;
  target.inode = st.st_ino;
  target.mode = st.st_mode & 0777;
  target.owner = st.st_uid;
  target.group = st.st_gid;
  // A new file would lose what this one has beyond its bytes and mode, or
  // could not be put in its place.
  target.in_place = st.st_nlink > 1 || HasExtendedAttributes(target.file) ||
                    !CanGiveOwnership(st.st_uid, st.st_gid) ||
                    ::faccessat(AT_FDCWD, FolderOrHere(FolderOf(target.file)).c_str(), W_OK | X_OK,
                                AT_EACCESS) != 0;
  return target;
}

std::string_view ReplacedFileHelp() {
  return R"(                    A symbolic link is followed to the file it names. An
                    existing file is never replaced without --force, and only
                    a regular file ever is; it keeps its permission bits,
                    owner and group, and a file with an ACL, extended
                    attributes or other hard links, or in a folder that takes
                    no new file, is rewritten in place and keeps them too.
)";
}

void SaveFile(const std::string& path, const void* data, std::size_t size, bool replace) {
  const SaveTarget target = CheckSaveTarget(path, replace);
  if (target.in_place) {
    WriteInPlace(target, data, size);
    return;
  }
  TemporaryFile temp(target);
  WriteTemporary(temp, target, data, size);
  Publish(temp, target);
}

}  // namespace fm
