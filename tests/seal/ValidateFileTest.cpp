// Validation of files on disk: the verdict for real files and for things that
// are not reports at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "seal/Validate.h"
#include "support/ScratchDir.h"
#include "support/SealTestDocument.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

class ValidateFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    return scratch_.Write(name, bytes);
  }

  const test::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
};

TEST_F(ValidateFile, SealedFileIsValidAndTheSameFileAlteredIsNot) {
  auto bytes = test::MakeSealedDocument();
  EXPECT_TRUE(ValidateReportFile(Write("report.pdf", bytes)));
  EXPECT_TRUE(ValidateReportFile(Write("отчёт ab1c-07.pdf", bytes)));  // non-ASCII name
  bytes[bytes.size() - 5] ^= 1;
  EXPECT_FALSE(ValidateReportFile(Write("altered.pdf", bytes)));
}

TEST_F(ValidateFile, WhatIsNotARegularReadableFileIsInvalid) {
  EXPECT_FALSE(ValidateReportFile((dir_ / "missing.pdf").string()));
  EXPECT_FALSE(ValidateReportFile(Write("empty.pdf", {})));
  EXPECT_FALSE(ValidateReportFile(dir_.string()));  // a directory
#if defined(_WIN32)
  EXPECT_FALSE(ValidateReportFile("NUL"));  // a device, never read
#else
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ValidateReportFile(fifo));  // must not wait for a writer
  EXPECT_FALSE(ValidateReportFile("/dev/zero"));
#endif
}

}  // namespace
}  // namespace fm
