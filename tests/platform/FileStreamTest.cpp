// File streams opened for reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FileStream.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// Checks that opening a missing file or a folder for reading raises EFOpenError, and that reads
// past the end return 0.
class FileStreamTest : public ::testing::Test {
 protected:
  const test::ScratchDir scratch_;
  // Refers into scratch_, which must therefore be declared first.
  const fs::path& dir_ = scratch_.path();
};

TEST_F(FileStreamTest, ReadModeRaisesForWhatCannotBeRead) {
  EXPECT_THROW(TFileStream((dir_ / "missing").string()), EFOpenError);
  EXPECT_THROW(TFileStream(dir_.string()), EFOpenError);
  std::ofstream(dir_ / "three") << "abc";
  TFileStream file((dir_ / "three").string());
  EXPECT_EQ(file.Size(), 3u);
  char buffer[8];
  // Asking for 8 bytes of a 3-byte file gives a short count, not an error.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

}  // namespace
}  // namespace fm
