// The preview page as a whole document: every primitive and a zone table on one
// page give a sound file with the three faces embedded.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "PdfTestSupport.h"
#include "PreviewPage.h"

namespace fm {
namespace {

TEST(PreviewPage, IsASoundDocumentWithTheThreeFacesEmbedded) {
  auto report = test::NewReport();
  test::DrawPreviewPage(*report);
  const auto bytes = SaveToMemory(report->doc);
  ASSERT_FALSE(bytes.empty());

  const test::ScratchDir scratch;
  const std::string path = scratch.Write("preview.pdf", bytes);
  test::ExpectSoundWithFacesEmbedded(path);
  const std::string info = test::RunCommand("pdfinfo '" + path + "'").out;
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
  const std::string text = test::RunCommand("pdftotext -layout '" + path + "' -").out;
  for (const char* expected :
       {"NORMAL ZONE", "Configuration", "Measurement settings", "VIOLATION", "Report number:"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace fm
