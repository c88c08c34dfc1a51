// The document information a report says of itself: its number and when it
// was made, read from the dictionary the last trailer names; anything else in
// the file, or a dictionary from outside, never misleads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check/ReportInfo.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

// A PDF whose trailer names object 3 as its information, with its
// cross-reference table.
std::string Pdf(const std::string& info, const std::string& trailer = "/Info 3 0 R") {
  // Offsets in the cross-reference table count from the first byte of the file, so the header has
  // to be in place before any object is measured; its nine bytes put object 1 at offset 9.
  std::string pdf = "%PDF-1.3\n";
  std::string rows;
  // Objects 1 and 2 carry titles of their own as decoys: a reader that took the first /Title in
  // the file would return "not this" instead of the title in object 3.
  for (const std::string& object : std::vector<std::string>{
           std::string("1 0 obj\n<< /Type /Catalog /Title (not this) >>\nendobj\n"),
           "2 0 obj\n<< /Title (nor this) >>\nendobj\n",
           "3 0 obj\n<<\n" + info + "\n>>\nendobj\n"}) {
    char row[24];
    // Taken before the object is appended, so pdf.size() is where that object starts. A row is
    // exactly 20 bytes, as the format demands, e.g. "0000000009 00000 n" with CR and LF; with the
    // terminating zero it fits in 24.
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", pdf.size());
    rows += row;
    pdf += object;
  }
  const std::size_t xref = pdf.size();
  // The trailer argument replaces the /Info entry, so a case can drop the reference by passing
  // something harmless, such as a second "/Size 4", or aim it at an object that does not exist.
  return pdf + "xref\n1 3\n" + rows + "trailer\n<<\n/Root 1 0 R\n/Size 4\n" + trailer +
         "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST(ReportInfo, NumberAndDateFromTheDictionaryTheTrailerNames) {
  // Both dated cases mean this instant: 17:31:43 at +03'00' less three hours is 14:31:43. The one
  // without a zone matches only when its time is taken as UTC.
  const std::int64_t made = 1765809103;  // 2025-12-15 14:31:43 UTC
  const struct {
    const char* what;
    std::string pdf;
    // Empty when no title can be read. A title is cut at 64 characters, so 200 become 64.
    std::string number;
    // Judged apart from the title: a malformed date leaves this empty while the number "x" is
    // still expected.
    std::optional<std::int64_t> created;
  } cases[] = {
      {"as this program writes it", Pdf("/Title (b4e1-14)\n/CreationDate (D:20251215143143)"),
       "b4e1-14", made},
      {"a date with its zone", Pdf("/Title (b4e1-14) /CreationDate (D:20251215173143+03'00')"),
       "b4e1-14", made},
      {"escapes and nested parentheses", Pdf("/Title (a\\(b\\) (c) \\\\d)"), "a(b) (c) \\d",
       std::nullopt},
      {"a longer title is cut", Pdf("/Title (" + std::string(200, 'x') + ")"), std::string(64, 'x'),
       std::nullopt},
      {"no information", Pdf("/Producer (x)", "/Size 4"), "", std::nullopt},
      {"a reference to no object", Pdf("/Title (x)", "/Info 9 0 R"), "", std::nullopt},
      {"an unterminated title", Pdf("/Title (abc"), "", std::nullopt},
      {"a broken date", Pdf("/Title (x) /CreationDate (D:2025-12-15)"), "x", std::nullopt},
      {"a key that only begins like one", Pdf("/Titles (x)"), "", std::nullopt},
      {"nothing at all", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReportInfo info = ParseReportInfo(c.pdf);
    EXPECT_EQ(info.number, c.number);
    EXPECT_EQ(info.created, c.created);
  }
}

// A report's objects as numbered from 1 (the catalog, with catalog_entries;
// then the information, then others), with their cross-reference table.
std::string PdfWithObjects(const std::string& catalog_entries,
                           const std::vector<std::string>& others) {
  std::vector<std::string> objects = {"<< /Type /Catalog " + catalog_entries + " >>",
                                      "<< /Title (x) >>"};
  // The catalog is object 1 and the information object 2, so others[0] becomes object 3;
  // references in the callers' strings rely on this.
  objects.insert(objects.end(), others.begin(), others.end());
  std::string pdf = "%PDF-1.3\n";
  std::string rows;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    char row[24];
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", pdf.size());
    rows += row;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // With four others there are six objects: the section reads "1 6" and /Size is 7, one more than
  // the highest number.
  return pdf + "xref\n1 " + std::to_string(objects.size()) + "\n" + rows +
         "trailer\n<< /Root 1 0 R /Info 2 0 R /Size " + std::to_string(objects.size() + 1) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// /Length counts the data alone, not the line break before endstream; the 30-byte record below
// gives /Length 30.
std::string Stream(const std::string& data) {
  return "<< /Type /EmbeddedFile /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// The data file found the way this program writes it (catalog, /Names,
// /EmbeddedFiles, the Filespec, /EF, the stream) and taken only when it is a
// record of schema 1 within its bounds; the document information is read
// whatever the data holds.
TEST(ReportInfo, TheDataFileThroughTheCatalogsNameTree) {
  const std::string names = "/Names 3 0 R";
  const std::string tree = "<< /EmbeddedFiles 4 0 R >>";
  const std::string spec = "<< /Type /Filespec /F (r.json) /EF << /F 6 0 R >> >>";
  const std::string record = R"({"schema": 1, "verdict": "OK"})";
  const auto pdf = [&](const std::string& flat, const std::string& data) {
    // The order fixes the numbers the strings refer to: tree is 3, the names 4, spec 5 and the
    // stream 6. As flat is pasted in after /Names, a case can also add entries, such as /Kids
    // pointing back at object 4 itself.
    return PdfWithObjects(names, {tree, "<< /Names " + flat + " >>", spec, Stream(data)});
  };
  const std::string ours = "[ (FrostmarkReportData) 5 0 R ]";
  const struct {
    const char* what;
    std::string pdf;
    // Each refusal should have one cause: the oversized case puts 307200 spaces before a good
    // record, which JSON permits, so only its size can rule it out.
    bool found;
  } cases[] = {
      {"as this program writes it", pdf(ours, record), true},
      {"beside other files", pdf("[ (A) 2 0 R (FrostmarkReportData) 5 0 R (Z) 2 0 R ]", record),
       true},
      {"a key written in hex", pdf("[ <46726F73746D61726B5265706F727444617461> 5 0 R ]", record),
       true},
      {"an earlier version's report", PdfWithObjects("", {}), false},
      {"another key only", pdf("[ (FrostmarkReportDat) 5 0 R ]", record), false},
      {"a value that is no reference", pdf("[ (FrostmarkReportData) (5 0 R) ]", record), false},
      {"a tree of kids", pdf("[ ] /Kids [ 4 0 R ]", record), false},
      {"no array", pdf("(FrostmarkReportData)", record), false},
      {"another schema", pdf(ours, R"({"schema": 2})"), false},
      {"not JSON", pdf(ours, R"({"schema": 1,)"), false},
      {"an array", pdf(ours, "[1]"), false},
      {"nested deeper than a record", pdf(ours, R"({"schema": 1, "a": [[[[[[[[[1]]]]]]]]]})"),
       false},
      {"larger than a record may be", pdf(ours, std::string(300 << 10, ' ') + record), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReportInfo info = ParseReportInfo(c.pdf);
    // Checked for refused data too: a bad or absent data file must not cost the report its number.
    EXPECT_EQ(info.number, "x");
    // ASSERT leaves the test on a mismatch, so the dereference below is reached only when data
    // holds a value.
    ASSERT_EQ(info.data.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ((*info.data)["verdict"], "OK");
    }
  }
}

TEST(ReportInfo, ReadFromAnOpenFile) {
  const test::ScratchDir dir;
  const std::string pdf = Pdf("/Title (ab1c-07) /CreationDate (D:20251215143143)");
  // The file, the source and the document are each built on the one before, and destruction runs
  // in reverse, so none outlives what it was built on. This test goes through ReadReportInfo on an
  // open document, where the others hand the bytes to ParseReportInfo.
  TFileStream file(dir.Write("report.pdf", {pdf.begin(), pdf.end()}));
  FilePdfSource source(file);
  PdfDocument document(source);
  EXPECT_EQ(ReadReportInfo(document).number, "ab1c-07");
}

}  // namespace
}  // namespace fm
