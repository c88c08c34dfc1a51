// The zone table drawn from the report's texts: its height and place, the
// heading spans and widths, the faces and colours of its three kinds of rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/Units.h"
#include "report/ZoneTable.h"
#include "table/PdfTable.h"

namespace fm {
namespace {

using test::OpsNamed;
using test::PdfOp;

// The table is placed and measured in millimetres, while the page content is in points, so every
// expected coordinate below goes through this factor.
constexpr double kPtPerMm = MmToPt(1);

// The first three texts are the upper heading row; the last three stand under Configuration. A
// shorter list leaves out the headings at its end.
const std::vector<std::string> kHeader = {"No",          "Configuration", "Status",
                                          "Temperature", "Counter",       "Allowed"};

// Numbered texts make each cell unique, so a search of the page content tells exactly which ones
// were drawn.
std::vector<std::string> BodyTexts(std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back("c" + std::to_string(i));
  return texts;
}

// The rectangles stroked as cell borders and frame, in drawing order.
std::vector<PdfOp> StrokedRectangles(const std::vector<PdfOp>& ops) {
  std::vector<PdfOp> rectangles;
  // Only a rectangle stroked by the very next operator counts, which leaves out filled
  // backgrounds. Writing the bound as i + 1 keeps an empty list from wrapping around.
  for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
    if (ops[i].name == "re" && ops[i + 1].name == "S") rectangles.push_back(ops[i]);
  }
  return rectangles;
}

class ZoneTableTest : public ::testing::Test {
 protected:
  // The anchor setting belongs to no object, so it is reset on both sides of a test to keep one
  // test's choice from reaching the next.
  void SetUp() override { PdfTable_SetAnchorTopLeft(0); }
  void TearDown() override { PdfTable_SetAnchorTopLeft(0); }

  // Returns the height just below the table, in millimetres from the top of the page.
  float Draw(std::vector<std::string> header, std::vector<std::string> rows) {
    report->zone_header = std::move(header);
    report->zone_rows = std::move(rows);
    SetLeadingFromFontBox(report.get());
    return DrawZoneTable(report.get(), 10, 40);
  }
  HPDF_Page Page() const { return report->pages.back(); }

  std::unique_ptr<TpdfReport> report = test::NewReportWithPage();
};

TEST_F(ZoneTableTest, HeightAndPlaceFollowTheCompleteRows) {
  // Five texts make a row and the headings always take two: 12 texts give 2 complete rows, the 2
  // left over are dropped, and 2 + 2 = 4.
  const struct {
    std::size_t texts;
    unsigned rows;
  } cases[] = {{10, 4}, {12, 4}, {0, 2}, {40, 10}};
  for (const auto& c : cases) {
    // A fresh page for each case, so that the operators read back belong to this table alone.
    report = test::NewReportWithPage();
    const float below = Draw(kHeader, BodyTexts(c.texts));
    SCOPED_TRACE(std::to_string(c.texts) + " texts");
    EXPECT_NEAR(below, 40 + c.rows * 15 / kPtPerMm, 1e-4);
    // The frame is stroked after all cells, hence the last rectangle.
    const auto frame = StrokedRectangles(test::PageOps(report->doc)).back();
    EXPECT_NEAR(frame.Num(0), 10 * kPtPerMm, 1e-3);
    // PDF measures y upwards from the bottom of the page, so the top edge is y plus height.
    EXPECT_NEAR(frame.Num(1) + frame.Num(3), HPDF_Page_GetHeight(Page()) - 40 * kPtPerMm, 1e-3);
    EXPECT_NEAR(frame.Num(2), HPDF_Page_GetWidth(Page()) - 20 * kPtPerMm, 1e-3);
    EXPECT_NEAR(frame.Num(3), c.rows * 15, 1e-3);
  }
  // 10 texts: 21.17 mm.
  report = test::NewReportWithPage();
  EXPECT_NEAR(Draw(kHeader, BodyTexts(10)) - 40, 21.17, 0.005);
}

TEST_F(ZoneTableTest, HeadingsSpanTheirRowsAndColumns) {
  Draw(kHeader, BodyTexts(10));
  const auto cells = StrokedRectangles(test::PageOps(report->doc));
  // Must hold before the loop below indexes the cells.
  ASSERT_EQ(cells.size(), 3u + 3u + 10u + 1u);  // two heading rows, two body rows, frame
  const double width = HPDF_Page_GetWidth(Page()) - 20 * kPtPerMm;
  const double x = 10 * kPtPerMm;
  const double top = HPDF_Page_GetHeight(Page()) - 40 * kPtPerMm;
  // Left and width are fractions of the table's width, top and height are points from its top. The
  // columns are 0.05 and four of 0.2375, so Configuration spans 3 * 0.2375 = 0.7125 and Status
  // starts at 0.7625.
  struct Box {
    double left, width, top, height;
  };
  // No (two rows), Configuration (three columns), Status (two rows), then the
  // three sub-headings under Configuration, then the first body row.
  const Box expected[] = {
      {0, 0.05, 0, 30},       {0.05, 0.7125, 0, 15},    {0.7625, 0.2375, 0, 30},
      {0.05, 0.2375, 15, 15}, {0.2875, 0.2375, 15, 15}, {0.525, 0.2375, 15, 15},
      {0, 0.05, 30, 15},      {0.05, 0.2375, 30, 15},   {0.2875, 0.2375, 30, 15},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Box& box = expected[i];
    EXPECT_NEAR(cells[i].Num(0), x + box.left * width, 1e-3) << i;
    EXPECT_NEAR(cells[i].Num(2), box.width * width, 1e-3) << i;
    EXPECT_NEAR(cells[i].Num(1) + cells[i].Num(3), top - box.top, 1e-3) << i;
    EXPECT_NEAR(cells[i].Num(3), box.height, 1e-3) << i;
  }
}

TEST_F(ZoneTableTest, RowsUseTheirFacesAndColours) {
  Draw(kHeader, {"1", "above +8.0 degC", "Cumulative", "48.00 hrs.", "OK"});
  const std::string content = test::PageContent(report->doc);
  // Heading backgrounds: title grey, sub-heading blue-grey, body white.
  EXPECT_NE(content.find("0.9 0.9 0.9 rg"), std::string::npos);
  EXPECT_NE(content.find("0.9 0.9 0.97 rg"), std::string::npos);
  EXPECT_NE(content.find("0.2 0 0 rg"), std::string::npos);
  EXPECT_NE(content.find("0.2 0.2 0.2 rg"), std::string::npos);

  // Every cell names its own face; body texts are 8 pt.
  std::vector<std::string> sizes;
  // The operands of Tf are the font's name and its size, so index 1 is the size. One row has five
  // cells, and a heading set in 8 pt would push the count past 5.
  for (const PdfOp& op : OpsNamed(test::ParseContent(content), "Tf")) sizes.push_back(op.args[1]);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), "8"), 5);

  const test::ScratchDir scratch;
  const std::string path = scratch.Write("zones.pdf", SaveToMemory(report->doc));
  const std::string fonts = test::ExpectSoundWithFacesEmbedded(path);
  // No base font the page never draws with (archive checkers flag one).
  EXPECT_EQ(fonts.find("Courier"), std::string::npos) << fonts;
  const auto words = test::WordBoxes(path);
  for (const char* word : {"No", "Configuration", "Status", "Temperature", "Counter", "Allowed",
                           "above", "Cumulative", "48.00", "OK"}) {
    test::FindWord(words, word);
  }
}

TEST_F(ZoneTableTest, MissingHeadingsAndARemainderAreNotShown) {
  const float below = Draw({"No", "Configuration"}, BodyTexts(12));
  // Four rows of 15 pt: the two heading rows keep their height even when most headings are
  // missing.
  EXPECT_NEAR(below, 40 + 60 / kPtPerMm, 1e-4);
  const std::string content = test::PageContent(report->doc);
  // The parentheses delimit a PDF string, so the whole text must match. Two complete rows end at
  // c9; c10 and c11 are the remainder.
  EXPECT_NE(content.find("(c9)"), std::string::npos);
  EXPECT_EQ(content.find("(c10)"), std::string::npos);
  EXPECT_EQ(content.find("(c11)"), std::string::npos);
  EXPECT_EQ(content.find("Status"), std::string::npos);
}

}  // namespace
}  // namespace fm
