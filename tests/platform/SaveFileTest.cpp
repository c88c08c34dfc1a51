// Saving a file: all or nothing, through symbolic links, keeping what the
// target had; as root and as an unprivileged user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "platform/SaveFile.h"
#include "support/NotTried.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/SmallFileSystem.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The test program is linked with --wrap=fsync: a save makes its new file
// durable just before that file takes its name, so a test can put another file
// at the name in that moment. Set by a test for its own thread, used once.
thread_local std::function<void()> before_fsync;

}  // namespace
}  // namespace fm

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
  if (fm::before_fsync) std::exchange(fm::before_fsync, nullptr)();
  return __real_fsync(fd);
}

namespace fm {
namespace {

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SaveFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const test::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
};

// Everything a save must keep about one entry: its type, permission bits,
// owner, group, number of links, extended attributes (an ACL among them) and,
// for a link, where it leads; and the content of a file.
struct Entry {
  std::string meta;
  std::string content;
  bool operator==(const Entry&) const = default;
};

std::string Attributes(const fs::path& path) {
  std::string names(4096, '\0');
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  std::string text;
  for (std::size_t i = 0; size > 0 && i < static_cast<std::size_t>(size);) {
    const std::string name = names.c_str() + i;
    i += name.size() + 1;
    std::string value(4096, '\0');
    const ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    text += " " + name + "=" + testing::PrintToString(value);
  }
  return text;
}

// Every entry below folder (links not followed), by its path relative to top.
void Snapshot(const fs::path& top, const fs::path& folder, std::map<std::string, Entry>& entries) {
  for (const auto& e : fs::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    Entry entry;
    entry.meta = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                 std::to_string(st.st_gid) + " links " + std::to_string(st.st_nlink) +
                 Attributes(e.path());
    if (S_ISLNK(st.st_mode)) entry.meta += " -> " + fs::read_symlink(e.path()).string();
    if (S_ISREG(st.st_mode)) entry.content = Slurp(e.path());
    entries[e.path().lexically_relative(top).string()] = entry;
    if (S_ISDIR(st.st_mode)) Snapshot(top, e.path(), entries);
  }
}

std::map<std::string, Entry> Snapshot(const fs::path& folder) {
  std::map<std::string, Entry> entries;
  Snapshot(folder, folder, entries);
  return entries;
}

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.meta << " " << testing::PrintToString(entry.content);
}

struct User {
  uid_t uid;
  gid_t gid;
  const char* name;
};

// Runs SaveFile as user in a child process: 0 when saved, else the error's
// Code() (255 when it has none). Only root becomes another user.
int SaveAs(const User& user, const fs::path& path, bool replace) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (user.uid != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
         ::setresuid(user.uid, user.uid, user.uid) != 0)) {
      ::_exit(254);
    }
    try {
      SaveFile(path.string(), "new", 3, replace);
    } catch (const EStreamError& e) {
      ::_exit(e.Code() > 0 && e.Code() < 254 ? e.Code() : 255);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Own(const fs::path& path, const User& user) {
  ASSERT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
}

// The save rules, one row per kind of target, tried as the user running the
// tests and, when that is root, as an unprivileged user too: the status, and
// afterwards what every file and link holds, their permissions, owners, links
// and extended attributes (ACLs) against what they were. Rows that give a file
// to root need root; elsewhere they are listed in the visible skip.
TEST_F(SaveFileTest, EveryKindOfTarget) {
  std::vector<User> users = {{::geteuid(), ::getegid(), "this user"}};
  const passwd* nobody = ::getpwnam("nobody");
  std::vector<std::string> not_tried;
  // The unprivileged user must be able to pass through the folders above.
  bool reachable = true;
  for (fs::path up = dir_.parent_path(); up != up.root_path(); up = up.parent_path()) {
    reachable =
        reachable && (fs::status(up).permissions() & fs::perms::others_exec) != fs::perms::none;
  }
  if (::geteuid() == 0 && nobody && reachable) {
    users.push_back({nobody->pw_uid, nobody->pw_gid, "nobody"});
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  } else {
    not_tried.push_back(::geteuid() != 0 ? "an unprivileged user (needs root to become one)"
                        : !nobody        ? "an unprivileged user (no user nobody)"
                                  : "an unprivileged user (a folder above TMPDIR is closed)");
  }
  const User root{0, 0, "root"};
  const std::string old = "the old report";
  const mode_t umask = ::umask(0);
  ::umask(umask);

  struct Case {
    const char* what;
    // Makes the target in folder c; everything in c belongs to the user first.
    std::function<std::optional<std::string>(const fs::path& c, const User& user)> make;
    const char* save;  // the path saved to, in c
    bool replace;
    int error;  // 0: saved; else the error's code (255: one of our own)
    // The entries that hold the new bytes afterwards; every other entry is as it was.
    std::vector<std::string> changed;
    bool needs_root = false;  // make gives a file to root
    // The saved name holds a new file (a new inode) in place of the old one.
    bool replaced = false;
    // Root may write what the mode forbids: for root the save succeeds.
    bool root_may = false;
  };
  const auto file = [&](const fs::path& path) { std::ofstream(path) << old; };
  const Case cases[] = {
      {"a link to a file beside it",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "target.pdf");
         fs::create_symlink("target.pdf", c / "link.pdf");
         return {};
       },
       "link.pdf",
       true,
       0,
       {"target.pdf"},
       false,
       true},
      {"a link to a file in another folder",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         fs::create_directory(c / "other");
         file(c / "other" / "target.pdf");
         fs::create_symlink("other/target.pdf", c / "link.pdf");
         return {};
       },
       "link.pdf",
       true,
       0,
       {"other/target.pdf"}},
      {"a link to a link to a file",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "target.pdf");
         fs::create_symlink("target.pdf", c / "first.pdf");
         fs::create_symlink(c / "first.pdf", c / "link.pdf");
         return {};
       },
       "link.pdf",
       true,
       0,
       {"target.pdf"}},
      {"a link to a file, not to be replaced",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "target.pdf");
         fs::create_symlink("target.pdf", c / "link.pdf");
         return {};
       },
       "link.pdf",
       false,
       EEXIST,
       {}},
      {"a dangling link",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         fs::create_symlink("missing.pdf", c / "link.pdf");
         return {};
       },
       "link.pdf",
       true,
       ENOENT,
       {}},
      {"a link loop",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         fs::create_symlink("loop.pdf", c / "loop.pdf");
         return {};
       },
       "loop.pdf",
       true,
       ELOOP,
       {}},
      {"a link to a FIFO",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         ::mkfifo((c / "fifo").c_str(), 0666);
         fs::create_symlink("fifo", c / "link.pdf");
         return {};
       },
       "link.pdf",
       true,
       255,
       {}},
      {"a file with an ACL, writable through it",
       [&](const fs::path& c, const User& user) -> std::optional<std::string> {
         file(c / "acl.pdf");
         Own(c / "acl.pdf", root);
         fs::permissions(c / "acl.pdf",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         const std::string command = "setfacl -m u:" + std::to_string(user.uid) + ":rw " +
                                     (c / "acl.pdf").string() + " 2>/dev/null";
         if (std::system(command.c_str()) != 0) return "an ACL (setfacl failed)";
         return {};
       },
       "acl.pdf",
       true,
       0,
       {"acl.pdf"},
       true},
      {"a file with a user extended attribute",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "tagged.pdf");
         if (::setxattr((c / "tagged.pdf").c_str(), "user.origin", "lab 3", 5, 0) != 0) {
           return std::string("a user extended attribute (") + std::strerror(errno) + ")";
         }
         return {};
       },
       "tagged.pdf",
       true,
       0,
       {"tagged.pdf"}},
      {"a file with two hard links",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "one.pdf");
         fs::create_hard_link(c / "one.pdf", c / "two.pdf");
         return {};
       },
       "one.pdf",
       true,
       0,
       {"one.pdf", "two.pdf"}},
      {"a writable file in a read-only folder",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         fs::create_directory(c / "ro");
         file(c / "ro" / "file.pdf");
         return {};
       },
       "ro/file.pdf",
       true,
       0,
       {"ro/file.pdf"}},
      {"someone else's file, writable by everyone",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "theirs.pdf");
         Own(c / "theirs.pdf", root);
         fs::permissions(c / "theirs.pdf", fs::perms::all & ~fs::perms::owner_exec &
                                               ~fs::perms::group_exec & ~fs::perms::others_exec);
         return {};
       },
       "theirs.pdf",
       true,
       0,
       {"theirs.pdf"},
       true},
      // The replacement is made in the folder and gets its default ACL; kept, it
      // would let the named user read a report the old file did not show them.
      {"a plain file in a folder with a default ACL",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         fs::create_directory(c / "shared");
         file(c / "shared" / "plain.pdf");
         fs::permissions(c / "shared" / "plain.pdf",
                         fs::perms::owner_read | fs::perms::owner_write);
         const std::string command =
             "setfacl -d -m u:12345:rw " + (c / "shared").string() + " 2>/dev/null";
         if (std::system(command.c_str()) != 0) return "a default ACL (setfacl -d failed)";
         return {};
       },
       "shared/plain.pdf",
       true,
       0,
       {"shared/plain.pdf"},
       false,
       true},
      {"a plain file, read-only for its group",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "plain.pdf");
         fs::permissions(c / "plain.pdf",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         return {};
       },
       "plain.pdf",
       true,
       0,
       {"plain.pdf"},
       false,
       true},
      // The new file is given the old one's group, which differs from the one
      // a file of its user gets.
      {"a file of one's own in another of one's groups",
       [&](const fs::path& c, const User& user) -> std::optional<std::string> {
         file(c / "group.pdf");
         std::optional<gid_t> other;
         if (user.uid == 0) {
           other = 1;  // root gives a file any group
         } else if (user.uid == ::geteuid()) {
           std::vector<gid_t> groups(256);
           const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
           for (int i = 0; i < count; ++i) {
             const gid_t group = groups[static_cast<std::size_t>(i)];
             if (group != user.gid) other = group;
           }
         }
         if (!other) return "a file in another group (the user is in one only)";
         if (::lchown((c / "group.pdf").c_str(), static_cast<uid_t>(-1), *other) != 0)
           return std::string("a file in another group (") + std::strerror(errno) + ")";
         return {};
       },
       "group.pdf",
       true,
       0,
       {"group.pdf"},
       false,
       true},
      // --force replaces only what a shell's redirection would write.
      {"one's own file, read-only to its owner",
       [&](const fs::path& c, const User&) -> std::optional<std::string> {
         file(c / "mine.pdf");
         fs::permissions(c / "mine.pdf", fs::perms::owner_read | fs::perms::group_read);
         return {};
       },
       "mine.pdf",
       true,
       EACCES,
       {},
       false,
       false,
       true},
      {"a new file",
       [&](const fs::path&, const User&) -> std::optional<std::string> { return {}; },
       "new.pdf",
       false,
       0,
       {"new.pdf"}},
  };

  int n = 0;
  for (const User& user : users) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", as " + user.name);
      if (c.needs_root && ::geteuid() != 0) {
        not_tried.push_back(std::string(c.what) + " (needs root)");
        continue;
      }
      const fs::path folder = dir_ / std::to_string(n++);
      fs::create_directory(folder);
      const std::optional<std::string> cannot = c.make(folder, user);
      if (cannot) {
        not_tried.push_back(*cannot);
        continue;
      }
      // Everything belongs to the user except what the case gave to root.
      for (const auto& [name, entry] : Snapshot(folder)) {
        struct stat st {};
        ::lstat((folder / name).c_str(), &st);
        if (st.st_uid == ::geteuid() && user.uid != ::geteuid()) Own(folder / name, user);
      }
      Own(folder, user);
      if (fs::exists(folder / "ro")) {
        fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
      }
      const auto before = Snapshot(folder);
      const bool root_writes = c.root_may && user.uid == 0;
      const std::vector<std::string> changed =
          root_writes ? std::vector<std::string>{c.save} : c.changed;
      std::map<std::string, ino_t> inodes;
      for (const std::string& name : changed) inodes[name] = Inode(folder / name);

      const int status = SaveAs(user, folder / c.save, c.replace);
      EXPECT_EQ(status, root_writes ? 0 : c.error) << std::strerror(status);

      auto after = Snapshot(folder);
      for (const std::string& name : changed) {
        if (c.replaced) {
          EXPECT_NE(Inode(folder / name), inodes[name]) << name << " was rewritten in place";
        }
        EXPECT_EQ(after[name].content, "new") << name;
        after[name].content = before.count(name) ? before.at(name).content : "";
      }
      if (!before.count("new.pdf") && after.count("new.pdf")) {
        const std::string mode = std::to_string(S_IFREG | (0666 & ~umask)) + " ";
        EXPECT_EQ(after.at("new.pdf").meta.substr(0, mode.size()), mode)
            << "a new file by the umask";
        after.erase("new.pdf");
      }
      EXPECT_EQ(after, before);
    }
  }
  // A failed save names the path as given: a link, not the file it leads to.
  std::ofstream(dir_ / "target.pdf") << old;
  fs::create_symlink("nowhere.pdf", dir_ / "dangling.pdf");
  try {
    SaveFile((dir_ / "dangling.pdf").string(), "new", 3);
    FAIL() << "saved through a dangling link";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("dangling.pdf\". Broken symbolic link to nowhere.pdf"),
              std::string::npos)
        << e.what();
  }
  test::NoteNotTried(not_tried);
}

TEST_F(SaveFileTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  const fs::path target = dir_ / "report.pdf";
  std::ofstream(target) << "an older and much longer report";
  const std::string data = "new";
  SaveFile(target.string(), data.data(), data.size());
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"report.pdf"});
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(SaveFileTest, FailedAtomicWriteKeepsTheOldFileAndNamesTheReason) {
  const fs::path target = dir_ / "report.pdf";
  std::ofstream(target) << "old";
  fs::create_directory(dir_ / "taken.pdf");
  try {
    SaveFile((dir_ / "taken.pdf").string(), "x", 1);
    FAIL() << "a directory cannot be replaced by a report";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("taken.pdf"), std::string::npos);
  }
  EXPECT_THROW(SaveFile((dir_ / "no-such-folder" / "r.pdf").string(), "x", 1), EFCreateError);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"report.pdf", "taken.pdf"}));
}

TEST_F(SaveFileTest, WithoutReplaceAnExistingFileIsKept) {
  const fs::path target = dir_ / "report.pdf";
  std::ofstream(target) << "old";
  try {
    SaveFile(target.string(), "new", 3, false);
    FAIL() << "replaced without leave";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Code(), EEXIST);
    EXPECT_NE(std::string(e.what()).find("report.pdf"), std::string::npos) << e.what();
  }
  SaveFile((dir_ / "new.pdf").string(), "new", 3, false);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Slurp(dir_ / "new.pdf"), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"new.pdf", "report.pdf"}));
}

// A file that appears at the name while the report is written is never
// replaced: a new report is linked in only as a new name, and an old one is
// replaced only while it is still the file that was checked.
TEST_F(SaveFileTest, AFileThatAppearsWhileSavingIsKept) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "with --force" : "without --force");
    const fs::path target = dir_ / (replace ? "forced.pdf" : "new.pdf");
    before_fsync = [&] { std::ofstream(target) << "theirs"; };
    try {
      SaveFile(target.string(), "new", 3, replace);
      ADD_FAILURE() << "saved over a file that appeared meanwhile";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Code(), EEXIST) << e.what();
    }
    EXPECT_FALSE(before_fsync) << "the save made no file of its own";
    EXPECT_EQ(Slurp(target), "theirs");
  }
  const fs::path target = dir_ / "old.pdf";
  std::ofstream(target) << "old";
  // Made beside it first, so that it cannot take the old file's inode number.
  before_fsync = [&] {
    std::ofstream(dir_ / "theirs") << "theirs";
    fs::rename(dir_ / "theirs", target);
  };
  try {
    SaveFile(target.string(), "new", 3, true);
    ADD_FAILURE() << "replaced a file that appeared meanwhile";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("The file changed while it was saved"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Slurp(target), "theirs");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"forced.pdf", "new.pdf", "old.pdf"}));
}

// A report with a second hard link is rewritten in place; with the disk full
// that save fails and both names still show the old report whole, whether the
// file system could reserve the space or not.
TEST(SaveFileInPlace, AFullDiskLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  for (const std::string type : {"tmpfs", "ext2"}) {
    SCOPED_TRACE(type);
    const test::SmallFileSystem disk(type);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount " << type << " here: " << disk.Problem();
    const fs::path one = disk.path() / "one.pdf", two = disk.path() / "two.pdf";
    const std::string old(8 << 10, 'o'), longer(64 << 10, 'n');
    std::ofstream(one) << old;
    fs::create_hard_link(one, two);
    {
      std::ofstream filler(disk.path() / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size()) && filler.flush()) {
      }
    }
    EXPECT_THROW(SaveFile(one.string(), longer.data(), longer.size()), EWriteError);
    // Compared whole, reported by size: the contents are long.
    EXPECT_TRUE(Slurp(one) == old) << Slurp(one).size() << " bytes";
    EXPECT_TRUE(Slurp(two) == old) << Slurp(two).size() << " bytes";

    fs::remove(disk.path() / "filler");
    SaveFile(one.string(), longer.data(), longer.size());
    EXPECT_TRUE(Slurp(two) == longer) << Slurp(two).size() << " bytes";
  }
}

// What process pid has open in folder: the size of the file it writes (-1 when
// none), and whether it holds the old report itself (inode old), which a save
// that replaces it never opens.
struct BeingWritten {
  std::int64_t size = -1;
  bool old_file = false;
};
BeingWritten FileBeingWritten(pid_t pid, const fs::path& folder, ino_t old) {
  BeingWritten seen;
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    // An anonymous file shows as "FOLDER/#INODE (deleted)".
    const std::string name = fs::read_symlink(fd.path(), error).string();
    struct stat st {};
    if (!error && name.rfind(folder.string() + "/", 0) == 0 &&
        ::stat(fd.path().c_str(), &st) == 0) {
      if (st.st_ino == old) {
        seen.old_file = true;
      } else {
        seen.size = st.st_size;
      }
    }
  }
  return seen;
}

// A save killed by a signal in the middle of writing leaves the old report as
// it was and nothing beside it: no partial report, no temporary file.
TEST_F(SaveFileTest, ASaveKilledWhileWritingLeavesNothing) {
  const fs::path target = dir_ / "report.pdf";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    bool caught = false;
    // Large enough that writing takes a while; larger again if the save was
    // over before it could be caught.
    for (std::size_t size = std::size_t{64} << 20; !caught && size <= (std::size_t{1} << 30);
         size *= 2) {
      std::ofstream(target) << "the old report";
      const ino_t old_inode = Inode(target);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Untouched anonymous memory reads as zeros without taking any.
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) ::_exit(2);
        SaveFile(target.string(), data, size);
        ::_exit(0);
      }
      // The signal comes while the report is half written.
      int status = 0;
      pid_t over = 0;
      bool opened_old = false;
      while (!caught && !opened_old && (over = ::waitpid(child, &status, WNOHANG)) == 0) {
        const BeingWritten seen = FileBeingWritten(child, dir_, old_inode);
        opened_old = seen.old_file;
        caught = seen.size > 0 && static_cast<std::size_t>(seen.size) < size;
      }
      EXPECT_FALSE(opened_old) << "the old report was opened: rewritten in place";
      if (over == 0) {
        ::kill(child, signal);
        ::waitpid(child, &status, 0);
      }
      if (opened_old) break;
      if (!caught) continue;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      EXPECT_EQ(Slurp(target), "the old report");
      EXPECT_EQ(Entries(), std::vector<std::string>{"report.pdf"});
    }
    if (HasFailure()) return;
    if (!caught) GTEST_SKIP() << "every save was over before it could be caught";
  }
}

}  // namespace
}  // namespace fm
