// Faces loaded from memory on a libharu that reads faces from files only.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/TrueTypeCompat.h"

namespace fm {
namespace {

#if defined(_WIN32)
// The process's handles: the face's temporary file is closed at once there.
std::size_t OpenDescriptors() {
  DWORD n = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &n);
  return n;
}
#else
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}
#endif

TEST(LoadTTFontFromMemory, KeepsItsOwnCopyUntilTheDocumentIsFreed) {
  const std::size_t before = OpenDescriptors();
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  std::vector<std::string> names;
  for (const char* face : {"REGULAR_FONT", "BOLD_FONT"}) {
    auto bytes = test::EmbeddedFace(face);
    const char* name =
        LoadTTFontFromMemory(doc, bytes.data(), static_cast<unsigned>(bytes.size()), true);
    ASSERT_NE(name, nullptr) << face;
    names.emplace_back(name);
    bytes.assign(bytes.size(), 0);  // the caller's bytes are gone
  }
  EXPECT_EQ(names[0], "LiberationSans");
  EXPECT_EQ(names[1], "LiberationSans-Bold,Bold");

  // Embedded faces are read again at save time, from libharu's own handle.
  HPDF_Page page = HPDF_AddPage(doc);
  HPDF_Page_SetFontAndSize(page, HPDF_GetFont(doc, names[1].c_str(), "CP1251"), 10);
  HPDF_Page_BeginText(page);
  HPDF_Page_ShowText(page, "Bold");
  HPDF_Page_EndText(page);
  const auto saved = SaveToMemory(doc);
  EXPECT_FALSE(saved.empty());
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("/FontFile2"), std::string::npos);

  HPDF_Free(doc);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(LoadTTFontFromMemory, BytesThatAreNoFaceGiveNoName) {
  const std::size_t before = OpenDescriptors();
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  const std::vector<unsigned char> garbage(512, 0x5A);
  EXPECT_EQ(LoadTTFontFromMemory(doc, garbage.data(), static_cast<unsigned>(garbage.size()), true),
            nullptr);
  HPDF_Free(doc);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace fm
