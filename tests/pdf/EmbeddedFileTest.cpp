// A file embedded in the document as poppler's and qpdf's tools see it: listed
// under its Unicode name (an ASCII stand-in for older readers), extracted byte
// for byte, in a document qpdf finds sound.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/EmbeddedFile.h"
#include "pdf/Pdfreport.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

using test::Quoted;
using test::RunCommand;

TEST(EmbeddedFile, ListedAndExtractedByBothTools) {
  const auto report = test::NewReportWithPage();
  // Binary bytes too: the stream carries whatever it is given.
  std::string binary(70000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  const std::string text = "{\"schema\": 1}\n";
  ASSERT_TRUE(
      EmbedFile(report->doc, {"First", "data.bin", "bytes", "application/octet-stream", binary}));
  ASSERT_TRUE(EmbedFile(report->doc,
                        {"Second", "Отчёт №1.json", "a report's data", "application/json", text}));
  const test::ScratchDir dir;
  const std::string pdf = dir.Write("embedded.pdf", SaveToMemory(report->doc));
  ASSERT_EQ(RunCommand("qpdf --check " + Quoted(pdf)).status, 0);

  EXPECT_EQ(RunCommand("pdfdetach -list " + Quoted(pdf)).out,
            "2 embedded files\n1: data.bin\n2: Отчёт №1.json\n");
  const auto extracted = [&](const std::string& number) {
    const std::string out = (dir.path() / ("out" + number)).string();
    EXPECT_EQ(
        RunCommand("pdfdetach -save " + number + " -o " + Quoted(out) + " " + Quoted(pdf)).status,
        0);
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(extracted("2"), text);
  const std::string bytes = extracted("1");
  EXPECT_EQ(bytes.size(), binary.size());
  EXPECT_TRUE(bytes == binary);
  const auto shown = RunCommand("qpdf --show-attachment=Second " + Quoted(pdf));
  EXPECT_EQ(shown.out, text) << shown.status << shown.err;

  const std::string listing = RunCommand("qpdf --list-attachments --verbose " + Quoted(pdf)).out;
  for (const char* expected :
       {"Second -> ", "description: a report's data", "/UF -> Отчёт №1.json", "/F -> _____ _1.json",
        "mime type: application/json", "mime type: application/octet-stream"})
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
}

// Out of order, a key would be lost to readers that search the tree: refused,
// and the document is not saved without it.
TEST(EmbeddedFile, AKeyOutOfOrderLeavesNoDocument) {
  const auto report = test::NewReportWithPage();
  ASSERT_TRUE(EmbedFile(report->doc, {"B", "b.txt", "b", "text/plain", "b"}));
  EXPECT_FALSE(EmbedFile(report->doc, {"A", "a.txt", "a", "text/plain", "a"}));
  EXPECT_TRUE(SaveToMemory(report->doc).empty());
}

}  // namespace
}  // namespace fm
