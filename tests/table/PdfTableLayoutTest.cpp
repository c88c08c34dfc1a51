// The layout of a stroke, read from the table's records: column widths and
// shares, the -12 and -13 limits, cell boxes bottom-up and merged spans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "TableTestSupport.h"
#include "table/PdfTable.h"

namespace fm {
namespace {

using test::TakeError;

// Strokes tables and then reads back the geometry that PdfTable_Stroke leaves in the cells and
// column widths. Widths go in as percentages of the grid; the boxes come out in page units,
// measured from the grid's own left and bottom edges and not from the page origin. A refused
// stroke is checked through its return value, the error record and the absence of page operators.
// Each test creates and destroys its own tables.
class PdfTableLayoutTest : public test::TablePageTest {
 protected:
  // Cells are stored row by row: in a table of 2 x 3, row 1, column 0 is element 3. Nothing checks
  // the range here.
  PdfTableCell& Cell(PdfTable* table, unsigned row, unsigned col) {
    return table->cells[row * table->cols + col];
  }
};

TEST_F(PdfTableLayoutTest, ColumnsWithoutAWidthShareTheRest) {
  PdfTable* table = PdfTable_Create(2, 3, nullptr);
  PdfTable_SetColumnWidth(table, 0, 20);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 50, 100, 400, 60), 0);
  // 20 % of 400 is 80; the other 80 % is split between two columns, 40 % or 160 each.
  const float widths[] = {80, 160, 160};
  const float lefts[] = {0, 80, 240};
  for (unsigned r = 0; r < 2; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(Cell(table, r, c).width, widths[c]) << r << c;
      EXPECT_FLOAT_EQ(Cell(table, r, c).delta_x, lefts[c]) << r << c;
      EXPECT_FLOAT_EQ(Cell(table, r, c).height, 30);
    }
  }
  // Rows count from the top, boxes from the bottom edge.
  EXPECT_FLOAT_EQ(Cell(table, 1, 0).delta_y, 0);
  EXPECT_FLOAT_EQ(Cell(table, 0, 0).delta_y, 30);
  // The shares are written back into the widths.
  EXPECT_FLOAT_EQ(table->col_widths[1], 40);
  EXPECT_FLOAT_EQ(table->col_widths[2], 40);
  PdfTable_Destroy(table);

  // Widths that are all set and sum to 80 leave the grid's right fifth empty.
  table = PdfTable_Create(1, 2, nullptr);
  PdfTable_SetColumnWidth(table, 0, 50);
  // 50 % and 30 % of 400 end at 200 + 120 = 320, as widths that are set are not stretched.
  PdfTable_SetColumnWidth(table, 1, 30);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 0, 0, 400, 20), 0);
  EXPECT_FLOAT_EQ(Cell(table, 0, 1).delta_x + Cell(table, 0, 1).width, 320);
  PdfTable_Destroy(table);
}

TEST_F(PdfTableLayoutTest, WidthsOverAHundredOrSharesUnderTwoPercentDrawNothing) {
  const struct {
    unsigned cols;
    std::vector<float> widths;
    int error;
  } cases[] = {
      {2, {60, 50}, -12},
      {51, {}, -13},                            // a share of 1.96 %
      {50, {}, 0},                              // exactly 2 %
      {60, std::vector<float>(60, 1.0f), -13},  // all set: 100 / 60 is the share tested
      {5, {30, 30, 30, 0, 0}, 0},               // 5 % each
      {5, {30, 30, 37, 0, 0}, -13},             // 1.5 % each
  };
  for (const auto& c : cases) {
    // A new document for each case, so that the operators found below can only come from this
    // stroke.
    HPDF_Doc fresh = HPDF_New(nullptr, nullptr);
    HPDF_Page blank = HPDF_AddPage(fresh);
    PdfTable* table = PdfTable_Create(2, c.cols, nullptr);
    for (unsigned i = 0; i < c.widths.size(); ++i) PdfTable_SetColumnWidth(table, i, c.widths[i]);
    const int result = PdfTable_Stroke(fresh, blank, table, 10, 10, 500, 30);
    EXPECT_EQ(result, c.error == 0 ? 0 : -1) << c.cols << " columns";
    const auto error = TakeError();
    EXPECT_EQ(error.code, c.error) << c.cols << " columns";
    if (c.error != 0) {
      EXPECT_EQ(error.row, -1);
      EXPECT_EQ(error.col, -1);
      EXPECT_TRUE(test::PageOps(fresh).empty()) << c.cols << " columns";
    }
    PdfTable_Destroy(table);
    HPDF_Free(fresh);
  }
}

TEST_F(PdfTableLayoutTest, StrokingAgainWithTheSharesWrittenBackStillFits) {
  // Neither a third nor 12.7 divides evenly, so the shares written back may not add up to exactly
  // 100.
  for (float first : {0.0f, 100.0f / 3, 12.7f}) {
    for (unsigned cols = 2; cols <= 50; ++cols) {
      PdfTable* table = PdfTable_Create(1, cols, nullptr);
      PdfTable_SetColumnWidth(table, 0, first);
      const int result = PdfTable_Stroke(doc, page, table, 10, 10, 500, 20);
      TakeError();
      for (int again = 0; again < 2; ++again) {
        // Compared with the first result, not with 0, as some layouts are refused: 12.7 % first
        // and 50 columns leave 87.3 / 49 = 1.78 % each.
        EXPECT_EQ(PdfTable_Stroke(doc, page, table, 10, 10, 500, 20), result)
            << cols << " columns, the first " << first << " %";
      }
      TakeError();
      PdfTable_Destroy(table);
    }
  }
}

TEST_F(PdfTableLayoutTest, SpanningCellsTakeTheBoxesTheyCover) {
  PdfTable* table = PdfTable_Create(3, 3, nullptr);
  PdfTable_SetCellSpan(table, 0, 0, 2, 1);
  PdfTable_SetCellSpan(table, 1, 1, 2, 2);
  PdfTable_SetColumnWidth(table, 0, 50);
  // The columns are 150, 75 and 75 wide and each row is 30 high.
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 0, 0, 300, 90), 0);
  // The box of a tall cell starts at the bottom of its last row, here row 1, 30 above the grid's
  // edge.
  EXPECT_FLOAT_EQ(Cell(table, 0, 0).delta_y, Cell(table, 1, 2).delta_y);
  EXPECT_FLOAT_EQ(Cell(table, 0, 0).delta_y, 30);
  EXPECT_FLOAT_EQ(Cell(table, 0, 0).height, 60);
  EXPECT_FLOAT_EQ(Cell(table, 0, 0).width, 150);
  EXPECT_FLOAT_EQ(Cell(table, 1, 1).delta_x, 150);
  EXPECT_FLOAT_EQ(Cell(table, 1, 1).delta_y, 0);
  EXPECT_FLOAT_EQ(Cell(table, 1, 1).width, 150);
  EXPECT_FLOAT_EQ(Cell(table, 1, 1).height, 60);
  EXPECT_FLOAT_EQ(Cell(table, 0, 1).height, 30);
  PdfTable_Destroy(table);
}

}  // namespace
}  // namespace fm
