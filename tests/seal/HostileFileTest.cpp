// Validation of whatever a path names: things that are not files, a file that
// cannot be read or changes while it is read, odd names, and a file far larger
// than memory. The verdict is "valid" or "invalid", never a hang or a crash,
// and only regular files are read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "pdfread/PdfDocument.h"
#include "seal/Seal.h"
#include "seal/Validate.h"
#include "support/HostileReports.h"
#include "support/ScratchDir.h"
#include "support/SealTestDocument.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

static_assert(sizeof(z_off_t) >= 8, "zlib must combine CRCs over more than 4 GiB");

// CRC-32 of count zero bytes, by doubling: zlib combines two CRCs without their bytes.
uLong CrcOfZeros(std::uint64_t count) {
  const Bytef zero = 0;
  uLong result = 0;
  uLong power = ::crc32(0, &zero, 1);
  z_off_t power_length = 1;
  for (; count != 0; count >>= 1) {
    if ((count & 1) != 0) result = ::crc32_combine(result, power, power_length);
    power = ::crc32_combine(power, power, power_length);
    power_length *= 2;
  }
  return result;
}

// The test program is linked with --wrap=read and --wrap=pread, so every read
// the validator makes passes here: a test can change a file at an exact point
// between two of them. Set by a test for its own thread only, and used once.
thread_local std::function<void()> after_first_read;

extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t count) {
  const ssize_t got = __real_read(fd, buffer, count);
  if (after_first_read) std::exchange(after_first_read, nullptr)();
  return got;
}
extern "C" ssize_t __real_pread(int fd, void* buffer, std::size_t count, off_t offset);
extern "C" ssize_t __wrap_pread(int fd, void* buffer, std::size_t count, off_t offset) {
  const ssize_t got = __real_pread(fd, buffer, count, offset);
  if (after_first_read) std::exchange(after_first_read, nullptr)();
  return got;
}

// ValidateReportFile(path) in a child process, so that a validation that never
// ends can be stopped: its verdict, or nullopt when none came within limit.
std::optional<bool> VerdictWithin(const std::string& path, std::chrono::seconds limit) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    const char verdict = ValidateReportFile(path) ? '1' : '0';
    ::_exit(::write(fds[1], &verdict, 1) == 1 ? 0 : 1);
  }
  ::close(fds[1]);
  std::optional<bool> verdict;
  pollfd ready{fds[0], POLLIN, 0};
  char answer = 0;
  if (child > 0 &&
      ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) == 1 &&
      ::read(fds[0], &answer, 1) == 1) {
    verdict = answer == '1';
  }
  ::close(fds[0]);
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  return verdict;
}

class HostileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Readable by anyone, whatever the umask: one test reads as another user.
    fs::permissions(dir_, fs::perms(0755));
    // Holes read from tmpfs fill no page cache: 4 GiB read there in a fraction
    // of the time a disk file system needs.
    try {
      shm_.emplace("/dev/shm");
      sparse_dir_ = shm_->path();
    } catch (const std::exception&) {
      sparse_dir_ = dir_;
    }
  }

  std::string Path(const std::string& name) const { return (dir_ / fs::u8path(name)).string(); }

  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    fs::permissions(path, fs::perms(0644));
    return path;
  }

  // A sealed report of size bytes: the stand-in document, then a hole, which
  // costs no disk space. Empty when the file system keeps no holes.
  std::string WriteSparseReport(const std::string& name, std::uint64_t size) const {
    const std::string path = (sparse_dir_ / name).string();
    std::vector<unsigned char> document = test::MakeUnsealedDocument();
    const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
    const std::size_t at = text.find(seal_placeholder());
    const std::uint64_t hole = size - document.size();
    uLong c1 = ::crc32(0, document.data(), static_cast<uInt>(document.size()));
    c1 = ::crc32_combine(c1, CrcOfZeros(hole), static_cast<z_off_t>(hole));
    const std::string seal = seal_text(static_cast<std::uint32_t>(c1));
    std::memcpy(document.data() + at, seal.data(), seal.size());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(document.data()),
               static_cast<std::streamsize>(document.size()));
    fs::resize_file(path, size);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_blocks * 512 > 16 * 1024 * 1024) {
      fs::remove(path);
      return {};
    }
    return path;
  }

  const test::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
  std::optional<test::ScratchDir> shm_;
  fs::path sparse_dir_;
};

TEST_F(HostileFile, WhateverThePathNamesTheVerdictIsValidOrInvalid) {
  const std::vector<unsigned char> sealed = test::MakeSealedDocument();

  const std::string fifo = Path("fifo.pdf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string fed_fifo = Path("fed fifo.pdf");
  ASSERT_EQ(::mkfifo(fed_fifo.c_str(), 0644), 0);
  // A writer holds this one open with a whole report waiting in it: still not a file.
  const int writer = ::open(fed_fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, sealed.data(), sealed.size()), static_cast<ssize_t>(sealed.size()));

  const std::string socket_path = Path("socket.pdf");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);

  const std::string report = Write("report.pdf", sealed);
  fs::create_symlink(report, Path("link to report.pdf"));
  fs::create_symlink("/dev/zero", Path("link to zero.pdf"));
  fs::create_symlink(Path("nowhere.pdf"), Path("dangling link.pdf"));
  fs::create_directory(Path("folder.pdf"));

  using R = ValidationReason;
  const struct {
    const char* what;
    std::string path;
    ValidationReason reason;
  } cases[] = {
      {"a directory", Path("folder.pdf"), R::kNotRegularFile},
      {"a FIFO without a writer", fifo, R::kNotRegularFile},
      {"a FIFO with a report in it", fed_fifo, R::kNotRegularFile},
      {"a socket", socket_path, R::kNotRegularFile},
      {"/dev/zero", "/dev/zero", R::kNotRegularFile},
      {"/dev/urandom", "/dev/urandom", R::kNotRegularFile},
      {"/dev/null", "/dev/null", R::kNotRegularFile},
      {"a file of /proc that claims 0 bytes", "/proc/self/status", R::kNoSeal},
      {"a link to a report", Path("link to report.pdf"), R::kValid},
      {"a link to /dev/zero", Path("link to zero.pdf"), R::kNotRegularFile},
      {"a dangling link", Path("dangling link.pdf"), R::kNotFound},
      {"a missing file", Path("missing.pdf"), R::kNotFound},
      {"an empty path", "", R::kNotFound},
      {"a path longer than the system takes", Path(std::string(PATH_MAX, 'a')), R::kNotFound},
      {"a file in a path through a file", report + "/report.pdf", R::kNotFound},
      {"Cyrillic and a snowman", Write("отчёт ☃ ab1c-07.pdf", sealed), R::kValid},
      {"a line break", Write("two\nlines.pdf", sealed), R::kValid},
      {"bytes that are no UTF-8", Write("\xff\xfe\x80.pdf", sealed), R::kValid},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ValidationReasonText(CheckReportFile(c.path)), ValidationReasonText(c.reason))
        << c.what;
    EXPECT_EQ(ValidateReportFile(c.path), c.reason == R::kValid) << c.what;
  }

  ::close(writer);
  ::close(listener);
}

TEST_F(HostileFile, AFileWithoutReadPermissionIsInvalid) {
  const std::string readable = Write("readable.pdf", test::MakeSealedDocument());
  const std::string locked = Write("locked.pdf", test::MakeSealedDocument());
  fs::permissions(locked, fs::perms::none);
  fs::create_directory(Path("closed"));
  const std::string inside = Write("closed/report.pdf", test::MakeSealedDocument());
  fs::permissions(Path("closed"), fs::perms::none);
  using R = ValidationReason;
  R readable_reason = R::kReadError, locked_reason = R::kValid, inside_reason = R::kValid;
  auto check = [&] {
    readable_reason = CheckReportFile(readable);
    locked_reason = CheckReportFile(locked);
    inside_reason = CheckReportFile(inside);
  };
  bool changed = true;
  if (::geteuid() != 0) {
    check();
  } else {
    // Root reads every file. A thread of its own takes the file-system identity
    // of "nobody", which drops that privilege for this thread only.
    std::thread([&] {
      ::setfsgid(65534);
      ::setfsuid(65534);
      changed = ::setfsuid(static_cast<uid_t>(-1)) == 65534;  // -1 only reports the current id
      if (changed) check();
      ::setfsuid(0);
      ::setfsgid(0);
    }).join();
  }
  fs::permissions(Path("closed"), fs::perms(0755));
  if (!changed) GTEST_SKIP() << "running as root without the right to take another user's identity";
  EXPECT_EQ(readable_reason, R::kValid);
  EXPECT_EQ(locked_reason, R::kPermissionDenied);
  EXPECT_EQ(inside_reason, R::kPermissionDenied);
}

// What is not a regular file is only looked at: opening a tty, a tape or a
// watchdog node acts on the device, whatever is read afterwards. An inotify
// watch sees every open of the node.
TEST_F(HostileFile, NodesThatAreNotFilesAreNeverOpened) {
  const std::string fifo = Path("fifo.pdf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::vector<std::string> nodes = {fifo, "/dev/null", "/dev/zero"};
  if (::isatty(STDIN_FILENO) != 0) nodes.push_back(::ttyname(STDIN_FILENO));
  for (const std::string& node : nodes) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, node.c_str(), IN_OPEN | IN_ACCESS) < 0) {
      GTEST_SKIP() << "inotify is not available: " << std::strerror(errno);
    }
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    auto opened = [&] { return ::read(watch, event, sizeof event) > 0; };
    ::close(::open(node.c_str(), O_PATH | O_CLOEXEC));
    if (opened()) GTEST_SKIP() << "this kernel reports a look at a node as an open";

    EXPECT_EQ(CheckReportFile(node), ValidationReason::kNotRegularFile) << node;
    EXPECT_FALSE(opened()) << node << " was opened";
    // The watch does see an open: the check above can fail.
    ::close(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    EXPECT_TRUE(opened()) << node;
    ::close(watch);
  }
}

// Standard input or a pipe: read to its end, in pieces, with the same verdicts.
TEST_F(HostileFile, AnOpenStreamIsCheckedToItsEnd) {
  std::vector<unsigned char> sealed = test::MakeSealedDocument();
  std::vector<unsigned char> altered = sealed;
  altered[altered.size() - 5] ^= 1;
  const std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o'};
  using R = ValidationReason;
  const struct {
    const char* what;
    const std::vector<unsigned char>& bytes;
    ValidationReason reason;
  } cases[] = {
      {"a report", sealed, R::kValid},
      {"an altered report", altered, R::kSealMismatch},
      {"text", text, R::kNoSeal},
  };
  for (const auto& c : cases) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    // Written a byte at a time by another thread, so the reader sees the stream in small pieces.
    std::thread writer([&] {
      for (unsigned char byte : c.bytes) {
        if (::write(pipe[1], &byte, 1) != 1) break;
      }
      ::close(pipe[1]);
    });
    EXPECT_EQ(CheckReportDescriptor(pipe[0]), c.reason) << c.what;
    writer.join();
    EXPECT_EQ(::fcntl(pipe[0], F_GETFD), FD_CLOEXEC) << "the descriptor stays open";
    ::close(pipe[0]);
  }
}

// The size at opening is what is read: bytes added meanwhile are not part of
// the verdict, and a file cut short meanwhile is invalid. The change lands
// right after the validator's first read, before its second.
TEST_F(HostileFile, AFileThatChangesWhileItIsRead) {
  // Several reads long.
  const std::uint64_t size = std::uint64_t{4} << 20;
  using R = ValidationReason;
  const struct {
    const char* what;
    std::function<void(const std::string&)> change;
    ValidationReason reason;
  } cases[] = {
      {"grows",
       [](const std::string& path) {
         std::ofstream(path, std::ios::app) << std::string(1 << 20, 'x');
       },
       R::kValid},
      {"shrinks", [](const std::string& path) { fs::resize_file(path, 70000); }, R::kReadError},
      {"is emptied", [](const std::string& path) { fs::resize_file(path, 0); }, R::kReadError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteSparseReport("changing.pdf", size);
    if (path.empty()) GTEST_SKIP() << "no file system here keeps sparse files";
    ASSERT_EQ(CheckReportFile(path), R::kValid) << "the file as written";

    after_first_read = [&] { c.change(path); };
    EXPECT_EQ(CheckReportFile(path), c.reason);
    EXPECT_FALSE(after_first_read) << "the validator never read the file";
    after_first_read = nullptr;
    fs::remove(path);
  }
}

TEST_F(HostileFile, AFileOfMoreThanFourGibibytesIsStreamedInConstantMemory) {
  // Past 2^32, so a size or offset cut to 32 bits shows as a wrong verdict.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 3;
  const std::string path = WriteSparseReport("huge.pdf", size);
  if (path.empty()) GTEST_SKIP() << "no file system here keeps sparse files";
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  EXPECT_TRUE(ValidateReportFile(path));
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak memory grew by this many KiB";
}

TEST_F(HostileFile, AHugeFileWithoutASealIsInvalidWithoutBeingReadThrough) {
  // Exbibytes of zeros would take years to read; the verdict comes from the
  // first piece, in milliseconds.
  const fs::path path = sparse_dir_ / "zeros.pdf";
  std::ofstream(path) << "%PDF-1.3\n";
  std::error_code error;
  for (int bits = 62; bits >= 36; --bits) {
    fs::resize_file(path, std::uint64_t{1} << bits, error);
    if (!error) break;
  }
  ASSERT_FALSE(error) << error.message();
  // Bounded far above a sanitizer build on a busy machine, far below a read through.
  EXPECT_EQ(VerdictWithin(path.string(), std::chrono::seconds(20)), false)
      << "no verdict within 20 s: the file is being read through";
}

// The structure of a file made to exhaust the reader stops at one of its
// bounds, with the reason; just inside each bound it is read. (The verdicts
// through the whole check, and the forms, are CheckReport's tests.)
TEST(HostileStructure, TheReaderStopsAtEachBoundWithItsReason) {
  namespace hostile = test::hostile;
  const std::vector<unsigned char> sealed = test::MakeSealedDocument();
  const std::string document(sealed.begin(), sealed.end());
  const struct {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: read
  } cases[] = {
      {"an xref stream of zeros claiming 67108863 rows",
       hostile::HugeXrefStream(document, 67108863, 1 << 20),
       "the cross-reference sections list more objects than the file holds"},
      {"one claiming 200 rows", hostile::HugeXrefStream(document, 200, 1 << 20), nullptr},
      {"a table claiming 67108863 rows", hostile::HugeTableCount(document, 67108863),
       "a cross-reference table cannot be read"},
      {"65 sections", hostile::ManySections(document, 64), "more than 64 cross-reference sections"},
      {"64 sections", hostile::ManySections(document, 63), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPdfSource source(c.bytes);
    try {
      PdfDocument pdf(source);
      EXPECT_EQ(c.error, nullptr) << "read";
      for (const auto& [ref, revision] : pdf.ObjectsInUse()) pdf.Object(ref, revision);
    } catch (const PdfStructureError& e) {
      EXPECT_STREQ(e.what(), c.error ? c.error : "(none)");
    }
  }
}

// Free rows cost nothing however many a section claims, and still hide what
// older sections list; rows of one section that overlap count once.
TEST(HostileStructure, FreeRowsHideWhatOlderSectionsList) {
  const std::vector<unsigned char> sealed = test::MakeSealedDocument();
  std::string text(sealed.begin(), sealed.end());
  const std::string prev = test::hostile::LastStartxref(text);
  const std::size_t at = text.size();
  // Objects 2 to 4 freed, and 3 again in a subsection inside that one.
  text +=
      "xref\n0 1\n0000000000 65535 f\r\n2 3\n0000000000 00001 f\r\n0000000000 00001 f\r\n"
      "0000000000 00001 f\r\n"
      "3 1\n0000000000 00001 f\r\ntrailer\n<< /Size 5 /Root 1 0 R /Prev " +
      prev + " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  MemoryPdfSource source(text);
  PdfDocument pdf(source);
  ASSERT_EQ(pdf.Revisions(), 2u);
  EXPECT_TRUE(pdf.Object({1, 0}, 0)) << "listed only by the older section";
  EXPECT_FALSE(pdf.Object({3, 0}, 0));
  EXPECT_FALSE(pdf.Object({4, 0}, 0));
  EXPECT_TRUE(pdf.Object({3, 0}, 1)) << "the older revision still holds it";
  EXPECT_TRUE(pdf.Object({4, 0}, 1));
}

}  // namespace
}  // namespace fm
