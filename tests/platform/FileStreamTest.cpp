// File streams and the all-or-nothing save.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/FileStream.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class FileStreamTest : public ::testing::Test {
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

TEST_F(FileStreamTest, ReadModeRaisesForWhatCannotBeRead) {
  EXPECT_THROW(TFileStream((dir_ / "missing").string()), EFOpenError);
  EXPECT_THROW(TFileStream(dir_.string()), EFOpenError);
  std::ofstream(dir_ / "three") << "abc";
  TFileStream file((dir_ / "three").string());
  EXPECT_EQ(file.Size(), 3u);
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST_F(FileStreamTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  const fs::path target = dir_ / "report.pdf";
  std::ofstream(target) << "an older and much longer report";
  const std::string data = "new";
  WriteFileAtomically(target.string(), data.data(), data.size());
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"report.pdf"});
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(FileStreamTest, FailedAtomicWriteKeepsTheOldFileAndNamesTheReason) {
  const fs::path target = dir_ / "report.pdf";
  std::ofstream(target) << "old";
  fs::create_directory(dir_ / "taken.pdf");
  try {
    WriteFileAtomically((dir_ / "taken.pdf").string(), "x", 1);
    FAIL() << "a directory cannot be replaced by a report";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("taken.pdf"), std::string::npos);
  }
  if (::geteuid() != 0) {  // root may write into a read-only folder
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(WriteFileAtomically(target.string(), "new", 3), EFCreateError);
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_THROW(WriteFileAtomically((dir_ / "no-such-folder" / "r.pdf").string(), "x", 1),
               EFCreateError);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"report.pdf", "taken.pdf"}));
}

TEST_F(FileStreamTest, WithoutReplaceAnExistingFileIsKept) {
  const fs::path target = dir_ / "report.pdf";
  std::ofstream(target) << "old";
  try {
    WriteFileAtomically(target.string(), "new", 3, false);
    FAIL() << "replaced without leave";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Code(), EEXIST);
    EXPECT_NE(std::string(e.what()).find("report.pdf"), std::string::npos) << e.what();
  }
  WriteFileAtomically((dir_ / "new.pdf").string(), "new", 3, false);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Slurp(dir_ / "new.pdf"), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"new.pdf", "report.pdf"}));
}

// The size of the file in folder that process pid has open, -1 when none.
std::int64_t SizeBeingWritten(pid_t pid, const fs::path& folder) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    // An anonymous file shows as "FOLDER/#INODE (deleted)".
    const std::string name = fs::read_symlink(fd.path(), error).string();
    struct stat st {};
    if (!error && name.rfind(folder.string() + "/", 0) == 0 &&
        ::stat(fd.path().c_str(), &st) == 0) {
      return st.st_size;
    }
  }
  return -1;
}

// A save killed by a signal in the middle of writing leaves the old report as
// it was and nothing beside it: no partial report, no temporary file.
TEST_F(FileStreamTest, ASaveKilledWhileWritingLeavesNothing) {
  const fs::path target = dir_ / "report.pdf";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    bool caught = false;
    // Large enough that writing takes a while; larger again if the save was
    // over before it could be caught.
    for (std::size_t size = std::size_t{64} << 20; !caught && size <= (std::size_t{1} << 30);
         size *= 2) {
      std::ofstream(target) << "the old report";
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Untouched anonymous memory reads as zeros without taking any.
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) ::_exit(2);
        WriteFileAtomically(target.string(), data, size);
        ::_exit(0);
      }
      // The signal comes while the report is half written.
      int status = 0;
      pid_t over = 0;
      while (!caught && (over = ::waitpid(child, &status, WNOHANG)) == 0) {
        const std::int64_t written = SizeBeingWritten(child, dir_);
        caught = written > 0 && static_cast<std::size_t>(written) < size;
      }
      if (over == 0) {
        ::kill(child, signal);
        ::waitpid(child, &status, 0);
      }
      if (!caught) continue;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      EXPECT_EQ(Slurp(target), "the old report");
      EXPECT_EQ(Entries(), std::vector<std::string>{"report.pdf"});
    }
    if (!caught) GTEST_SKIP() << "every save was over before it could be caught";
  }
}

}  // namespace
}  // namespace fm
