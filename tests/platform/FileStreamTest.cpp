// File streams and the all-or-nothing save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace fm
