// Bytes under a path the C runtime's fopen opens: the same bytes read back,
// gone with the object; on Windows also when the temporary folder has a name
// the ANSI code page cannot spell (a user name in another script), through
// the folder's short name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileOfBytes.h"

#if defined(_WIN32)
#include <windows.h>

#include "support/ScratchDir.h"
#endif

namespace fm {
namespace {

namespace fs = std::filesystem;

// What fopen reads at path; empty when it cannot open it.
std::vector<unsigned char> ReadWithFopen(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

// Bytes with a zero and every other value, larger than one read.
std::vector<unsigned char> Sample() {
  std::vector<unsigned char> bytes(10000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  return bytes;
}

TEST(FileOfBytes, FopenReadsTheBytesWhileTheObjectLives) {
  const std::vector<unsigned char> bytes = Sample();
  std::string path;
  {
    const FileOfBytes file(bytes.data(), bytes.size());
    path = file.path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(ReadWithFopen(path), bytes);
  }
  EXPECT_TRUE(ReadWithFopen(path).empty()) << path << " is still there";
}

#if defined(_WIN32)
// TMP, which Windows' temporary folder comes from, for one scope.
class ScopedTemporaryFolder {
 public:
  explicit ScopedTemporaryFolder(const std::wstring& folder) {
    wchar_t old[MAX_PATH + 1];
    const DWORD n = ::GetEnvironmentVariableW(L"TMP", old, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH) old_ = old;
    had_ = n > 0;
    ::SetEnvironmentVariableW(L"TMP", folder.c_str());
  }
  ~ScopedTemporaryFolder() { ::SetEnvironmentVariableW(L"TMP", had_ ? old_.c_str() : nullptr); }
  ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
  ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

 private:
  std::wstring old_;
  bool had_ = false;
};

TEST(FileOfBytes, ATemporaryFolderTheCodePageCannotSpellIsNamedByItsShortName) {
  // Cyrillic, as a Russian user's name makes the temporary folder.
  const std::wstring name = L"\u0412\u0440\u0435\u043c\u0435\u043d\u043d\u044b\u0435";
  BOOL lossy = FALSE;
  char ansi[64];
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ansi, sizeof ansi, nullptr,
                        &lossy);
  if (!lossy) {
    GTEST_SKIP() << "the ANSI code page (" << ::GetACP()
                 << ") spells Cyrillic: no short name needed";
  }
  const test::ScratchDir scratch;
  const fs::path folder = scratch / fs::path(name);
  fs::create_directory(folder);
  const ScopedTemporaryFolder temporary(folder.wstring());

  const std::vector<unsigned char> bytes = Sample();
  const FileOfBytes file(bytes.data(), bytes.size());
  ASSERT_FALSE(file.path().empty()) << "no path the C runtime can open";
  EXPECT_EQ(file.path().find('?'), std::string::npos) << file.path();
  EXPECT_EQ(ReadWithFopen(file.path()), bytes) << file.path();
  // The file is in that folder.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}
#endif

}  // namespace
}  // namespace fm
