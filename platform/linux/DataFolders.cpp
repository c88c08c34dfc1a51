// The data folders on Linux: under $XDG_DATA_HOME (~/.local/share), the
// machine's trust folder set at build time; a folder counts when it and every
// folder above it belong to the user or root and nobody else can write them.
#include "platform/DataFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifndef FROSTMARK_TRUST_DIR
#define FROSTMARK_TRUST_DIR "/etc/frostmark/trusted"
#endif

namespace fm {
namespace {

std::string DataHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') return data;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return std::string(home) + "/.local/share";
  return {};
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw EDataFolderError(path + " " + reason);
}

[[noreturn]] void RefuseErrno(const std::string& path, int error) {
  Refuse(path, std::string("cannot be used: ") + std::strerror(error));
}

// The shell's quoting of a path, for a command the user can paste.
std::string ShellQuoted(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Whether st may stand where the user's or the machine's data is: owned by the
// user or root (who can change everything anyway), and writable by nobody else. A folder
// with the sticky bit that root owns (/tmp) lets nobody rename what is not
// theirs, so it may be writable by all.
void CheckStat(const std::string& path, const struct stat& st, DataUse use = DataUse::kUserTrust) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    Refuse(path, "belongs to user " + std::to_string(st.st_uid) +
                     ", not to you: it may have been put there by someone else; move it away "
                     "and set it up again");
  }
  if (S_ISLNK(st.st_mode)) return;  // a link's own bits mean nothing; its folder is checked
  if (use == DataUse::kSecret && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    Refuse(path, "can be read by other users: run chmod go-rwx " + ShellQuoted(path));
  }
  const bool shared_sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0 && st.st_uid == 0;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !shared_sticky) {
    Refuse(path, "can be changed by other users: run chmod go-w " + ShellQuoted(path));
  }
}

// The folders above path, path included, up to the root.
std::vector<std::string> Ancestry(const std::string& path) {
  std::vector<std::string> chain;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  while (!p.empty()) {
    chain.push_back(p);
    const std::size_t slash = p.find_last_of('/');
    if (slash == std::string::npos || p == "/") break;
    p = slash == 0 ? "/" : p.substr(0, slash);
  }
  return chain;
}

// Checks path and every folder above it, as written and as resolved (a link
// on the way is as strong as the folders it leads through). False when path
// does not exist.
bool CheckChain(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    RefuseErrno(path, errno);
  }
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) RefuseErrno(path, errno);
  for (const std::string& written : {path, std::string(resolved.get())}) {
    for (const std::string& folder : Ancestry(written)) {
      if (::lstat(folder.c_str(), &st) != 0) RefuseErrno(folder, errno);
      CheckStat(folder, st);
    }
  }
  return true;
}

}  // namespace

std::string SigningFolder() {
  const std::string home = DataHome();
  return home.empty() ? std::string() : home + "/frostmark/signing";
}

std::string SigningIdentityFile(const std::string& folder) { return folder + "/identity.pem"; }

std::vector<TrustFolder> TrustFolders() {
  std::vector<TrustFolder> folders;
  if (const std::string home = DataHome(); !home.empty())
    folders.push_back({home + "/frostmark/trusted", DataUse::kUserTrust});
  folders.push_back({FROSTMARK_TRUST_DIR, DataUse::kMachineTrust});
  return folders;
}

void MakePrivateFolder(const std::string& folder) {
  // What exists is checked first: nothing is made under a folder that others
  // can change, where it would be refused anyway and left behind.
  const std::vector<std::string> chain = Ancestry(folder);
  for (const std::string& existing : chain) {
    if (CheckChain(existing)) break;
  }
  // Made from the top down, each new one 0700 whatever the umask: a mode
  // given to mkdir is cut by the umask, so it is set again.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) == 0) {
      if (::chmod(it->c_str(), 0700) != 0) RefuseErrno(*it, errno);
    } else if (errno != EEXIST) {
      RefuseErrno(*it, errno);
    }
  }
  CheckChain(folder);
}

bool CheckDataFolder(const std::string& folder, DataUse) { return CheckChain(folder); }

std::optional<std::string> ReadDataFile(const std::string& file, DataUse use, std::size_t max) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) Refuse(file, "is a symbolic link: only a file of its own is used");
    RefuseErrno(file, errno);
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) RefuseErrno(file, errno);
  if (!S_ISREG(st.st_mode)) Refuse(file, "is not a regular file");
  CheckStat(file, st, use);
  if (static_cast<std::uint64_t>(st.st_size) > max) Refuse(file, "is too large");
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RefuseErrno(file, errno);
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > max) Refuse(file, "is too large");
  }
  return content;
}

bool RemoveDataFile(const std::string& file) {
  if (::unlink(file.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  RefuseErrno(file, errno);
}

std::vector<std::string> DataFolderFiles(const std::string& folder, std::size_t max) {
  std::vector<std::string> files;
  struct Closer {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, Closer> dir(::opendir(folder.c_str()));
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  if (files.size() > max) files.resize(max);
  return files;
}

std::string ProtectKey(std::string_view plain) { return std::string(plain); }
std::string UnprotectKey(std::string_view stored) { return std::string(stored); }

std::string LegacyIdentityFile() { return {}; }

std::string DataFoldersHelp() {
  return R"(
Folders:
  $XDG_DATA_HOME/frostmark/signing/ (by default ~/.local/share/frostmark/signing/)
      This user's signing identity, readable by this user alone.
  $XDG_DATA_HOME/frostmark/trusted/ (by default ~/.local/share/frostmark/trusted/)
      The certificates this user trusts (.pem or .crt files).
  )" FROSTMARK_TRUST_DIR R"(/
      The certificates every user of the computer trusts.
      A folder or file there counts only when it and every folder above it
      belong to the user or root and nobody else can write them.
)";
}

}  // namespace fm
