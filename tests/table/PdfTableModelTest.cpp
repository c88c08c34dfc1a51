// Building and configuring tables: cells, spans, widths, texts, flags, and the
// error record every refused operation leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "TableTestSupport.h"
#include "table/PdfTable.h"

namespace fm {
namespace {

using test::TableError;
using test::TakeError;

// Builds tables through the PdfTable functions and checks both the records they change and the
// errors they leave when they refuse. A refused call returns -1 (PdfTable_Create returns null) and
// stores a code, a row, a column and a message; -1 stands for a row or column that does not apply.
// That record is not tied to a table, so it carries over from one call to the next until TakeError
// reads it, and tests empty it before relying on it. The last test also strokes a page, to see
// which dash operators reach it.
const char* const kNullTable = "Table handle is NULL";
const char* const kCovered = "Cell is part of another spanning cell";
const char* const kOutside = "Cell row and column exceeds table dimension";
const char* const kSpanOutside = "Cell spanning will exceed table dimension";

// These three callbacks only give the setters something to take: each call that receives one is
// refused, so none of them runs.
const char* Text(void*, unsigned, unsigned) { return "x"; }
int Style(void*, unsigned, unsigned, PdfTextStyle*) { return 1; }
void Canvas(HPDF_Doc, HPDF_Page, void*, unsigned, unsigned, float, float, float, float) {}

// Gives each test a table of 3 x 3 without spans and an empty error record.
class PdfTableModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An error left by an earlier test would otherwise be read as this one's.
    TakeError();
    table = PdfTable_Create(3, 3, "Title");
    ASSERT_NE(table, nullptr);
  }
  // Also runs when SetUp failed to create the table; destroying null is then just refused with an
  // error, which the next SetUp clears.
  void TearDown() override { PdfTable_Destroy(table); }
  // Row-major, so row 2, column 1 is element 7. The reference is into the table's own array, which
  // lets tests compare parent pointers with cell addresses.
  PdfTableCell& Cell(unsigned row, unsigned col) { return table->cells[row * table->cols + col]; }

  PdfTable* table = nullptr;
};

TEST_F(PdfTableModelTest, NewTableHasEmptyCellsNoWidthsAndTheDefaultTheme) {
  EXPECT_EQ(TakeError().code, 0);
  EXPECT_EQ(table->rows, 3u);
  EXPECT_EQ(table->cols, 3u);
  EXPECT_STREQ(table->title, "Title");
  for (unsigned i = 0; i < 9; ++i) {
    const PdfTableCell& cell = table->cells[i];
    EXPECT_EQ(cell.label, nullptr);
    EXPECT_EQ(cell.content, nullptr);
    EXPECT_EQ(cell.parent, nullptr);
    EXPECT_EQ(cell.style.font, nullptr);
  }
  for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(table->col_widths[c], 0);
  EXPECT_STREQ(table->content_style.font, "Courier");
  EXPECT_STREQ(table->title_style.font, "Helvetica-Bold");
  EXPECT_EQ(table->use_labels, 1);
  EXPECT_EQ(table->use_label_grid_style, 1);
  EXPECT_EQ(table->use_header_row, 0);
}

TEST(PdfTableModel, TableWithoutRowsOrColumnsIsRefused) {
  TakeError();
  EXPECT_EQ(PdfTable_Create(0, 3, nullptr), nullptr);
  // With no table to point into, the row and column of the error carry the dimensions asked for.
  EXPECT_EQ(TakeError(), (TableError{-2, 0, 3, kOutside}));
  EXPECT_EQ(PdfTable_Create(2, 0, nullptr), nullptr);
  EXPECT_EQ(TakeError().code, -2);
}

TEST(PdfTableModel, EveryOperationRefusesANullTable) {
  // Wrapped as functions without arguments so that one loop can check them all; a new table
  // operation needs a line here to be covered.
  const std::vector<std::function<int()>> operations = {
      [] { return PdfTable_Destroy(nullptr); },
      [] { return PdfTable_SetCell(nullptr, 0, 0, "a", "b"); },
      [] { return PdfTable_SetCellSpan(nullptr, 0, 0, 1, 1); },
      [] { return PdfTable_ClearSpans(nullptr); },
      [] { return PdfTable_SetColumnWidth(nullptr, 0, 10); },
      [] { return PdfTable_SetLabels(nullptr, nullptr); },
      [] { return PdfTable_SetContents(nullptr, nullptr); },
      [] { return PdfTable_SetTitle(nullptr, "t"); },
      [] { return PdfTable_SetTitleStyle(nullptr, "Courier", 1, 0, 0, 0, 1, 1, 1); },
      [] { return PdfTable_SetHeaderStyle(nullptr, "Courier", 1, 0, 0, 0, 1, 1, 1); },
      [] { return PdfTable_SetLabelStyle(nullptr, "Courier", 1, 0, 0, 0, 1, 1, 1); },
      [] { return PdfTable_SetContentStyle(nullptr, "Courier", 1, 0, 0, 0, 1, 1, 1); },
      [] { return PdfTable_SetTitleAlign(nullptr, 1); },
      [] { return PdfTable_SetHeaderAlign(nullptr, 1); },
      [] { return PdfTable_SetBackground(nullptr, 1, 1, 1); },
      [] { return PdfTable_UseHeaderRow(nullptr, 1); },
      [] { return PdfTable_UseLabels(nullptr, 1); },
      [] { return PdfTable_UseLabelGridStyle(nullptr, 1); },
      [] { return PdfTable_SetInnerGrid(nullptr, 1, 0, 0, 0); },
      [] { return PdfTable_SetOuterGrid(nullptr, 1, 0, 0, 0); },
      [] { return PdfTable_SetTag(nullptr, nullptr); },
      [] { return PdfTable_SetLabelCallback(nullptr, Text); },
      [] { return PdfTable_SetContentCallback(nullptr, Text); },
      [] { return PdfTable_SetContentStyleCallback(nullptr, Style); },
      [] { return PdfTable_SetCanvasCallback(nullptr, Canvas); },
      [] { return PdfTable_SetCellContentCallback(nullptr, 0, 0, Text); },
      [] { return PdfTable_SetCellContentStyleCallback(nullptr, 0, 0, Style); },
      [] { return PdfTable_SetCellCanvasCallback(nullptr, 0, 0, Canvas); },
      [] { return PdfTable_SetCellStyle(nullptr, 0, 0, "Courier", 1, 0, 0, 0, 1, 1, 1); },
      [] { return PdfTable_SetLineDash(nullptr, 1); },
      [] { return PdfTable_ApplyTheme(nullptr, nullptr); },
  };
  TakeError();
  for (std::size_t i = 0; i < operations.size(); ++i) {
    EXPECT_EQ(operations[i](), -1) << "operation " << i;
    // The null check comes before any other: even the calls that name cell 0, 0 report -1, -1 as
    // the place.
    EXPECT_EQ(TakeError(), (TableError{-3, -1, -1, kNullTable})) << "operation " << i;
  }
}

TEST_F(PdfTableModelTest, CellOperationsRefuseCellsOutsideAndCoveredCells) {
  // Covers (1, 2), (2, 1) and (2, 2); of these, (2, 1) is the covered cell tried below.
  ASSERT_EQ(PdfTable_SetCellSpan(table, 1, 1, 2, 2), 0);
  const std::vector<std::function<int(unsigned, unsigned)>> operations = {
      [&](unsigned r, unsigned c) { return PdfTable_SetCell(table, r, c, "a", "b"); },
      [&](unsigned r, unsigned c) { return PdfTable_SetCellContentCallback(table, r, c, Text); },
      [&](unsigned r, unsigned c) {
        return PdfTable_SetCellContentStyleCallback(table, r, c, Style);
      },
      [&](unsigned r, unsigned c) { return PdfTable_SetCellCanvasCallback(table, r, c, Canvas); },
  };
  for (std::size_t i = 0; i < operations.size(); ++i) {
    // Rows and columns count from 0, so 3 is the first index outside in either direction.
    EXPECT_EQ(operations[i](3, 0), -1);
    EXPECT_EQ(TakeError(), (TableError{-2, 3, 0, kOutside})) << "operation " << i;
    EXPECT_EQ(operations[i](0, 3), -1);
    EXPECT_EQ(TakeError(), (TableError{-2, 0, 3, kOutside})) << "operation " << i;
    EXPECT_EQ(operations[i](2, 1), -1);
    // The error names the covered cell that was asked for, not the anchor at (1, 1).
    EXPECT_EQ(TakeError(), (TableError{-1, 2, 1, kCovered})) << "operation " << i;
  }
  // A covered cell keeps a style of its own for when it is uncovered.
  EXPECT_EQ(PdfTable_SetCellStyle(table, 2, 2, "Courier", 8, 0, 0, 0, 1, 1, 1), 0);
  EXPECT_STREQ(Cell(2, 2).style.font, "Courier");
  EXPECT_EQ(PdfTable_SetCellStyle(table, 3, 2, "Courier", 8, 0, 0, 0, 1, 1, 1), -1);
  EXPECT_EQ(TakeError().code, -2);
}

TEST_F(PdfTableModelTest, SpanPastTheLastRowOrColumnIsRefusedWithTheAnchor) {
  // Row 1 plus 3 rows would end at 4, past the table's 3; in the next case column 2 plus 2 columns
  // does the same.
  EXPECT_EQ(PdfTable_SetCellSpan(table, 1, 0, 3, 1), -1);
  EXPECT_EQ(TakeError(), (TableError{-7, 1, 0, kSpanOutside}));
  EXPECT_EQ(PdfTable_SetCellSpan(table, 0, 2, 1, 2), -1);
  EXPECT_EQ(TakeError(), (TableError{-7, 0, 2, kSpanOutside}));
  EXPECT_EQ(PdfTable_SetCellSpan(table, 1, 1, 0, 1), -1);  // a span of nothing
  EXPECT_EQ(TakeError().code, -7);
  // The anchor is checked before its span: row 3 gives -2, although 3 + 1 would also exceed the
  // table.
  EXPECT_EQ(PdfTable_SetCellSpan(table, 3, 0, 1, 1), -1);
  EXPECT_EQ(TakeError().code, -2);
  // 1 + 2 rows and 0 + 3 columns end exactly at the table's edge, which is still allowed.
  EXPECT_EQ(PdfTable_SetCellSpan(table, 1, 0, 2, 3), 0);
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      // The five other cells of the two lower rows point to the anchor; the anchor itself and the
      // top row have no parent. A parent is what marks a cell as covered.
      EXPECT_EQ(Cell(r, c).parent, r >= 1 && (r != 1 || c != 0) ? &Cell(1, 0) : nullptr) << r << c;
    }
  }
  // A covered cell cannot anchor a span of its own.
  EXPECT_EQ(PdfTable_SetCellSpan(table, 2, 2, 1, 1), -1);
  EXPECT_EQ(TakeError(), (TableError{-1, 2, 2, kCovered}));
}

TEST_F(PdfTableModelTest, RespanningUncoversWhatTheNewSpanLeaves) {
  ASSERT_EQ(PdfTable_SetCellSpan(table, 0, 0, 2, 2), 0);
  // The anchor keeps (0, 1) and gives up the second row, so (1, 0) and (1, 1) must lose their
  // parent.
  ASSERT_EQ(PdfTable_SetCellSpan(table, 0, 0, 1, 2), 0);
  EXPECT_EQ(Cell(0, 1).parent, &Cell(0, 0));
  EXPECT_EQ(Cell(1, 0).parent, nullptr);
  EXPECT_EQ(Cell(1, 1).parent, nullptr);
  EXPECT_EQ(Cell(0, 0).rowspan, 1u);
  EXPECT_EQ(Cell(0, 0).colspan, 2u);
  // Would be refused with -1 if the cell still counted as covered.
  EXPECT_EQ(PdfTable_SetCell(table, 1, 1, nullptr, "shown again"), 0);

  // Setting the anchor's texts makes it 1 x 1; the cells it covered are shown.
  ASSERT_EQ(PdfTable_SetCellSpan(table, 1, 1, 2, 2), 0);
  ASSERT_EQ(PdfTable_SetCell(table, 1, 1, nullptr, "alone"), 0);
  EXPECT_EQ(Cell(1, 1).rowspan, 1u);
  EXPECT_EQ(Cell(1, 1).colspan, 1u);
  EXPECT_EQ(Cell(2, 2).parent, nullptr);

  // Spanned once more, as the call above undid the span and ClearSpans would have nothing to
  // clear.
  ASSERT_EQ(PdfTable_SetCellSpan(table, 1, 1, 2, 2), 0);
  ASSERT_EQ(PdfTable_ClearSpans(table), 0);
  for (unsigned i = 0; i < 9; ++i) {
    EXPECT_EQ(table->cells[i].parent, nullptr);
    EXPECT_EQ(table->cells[i].rowspan, 1u);
    EXPECT_EQ(table->cells[i].colspan, 1u);
  }
}

TEST_F(PdfTableModelTest, TextsAreTheTablesOwnCopies) {
  char label[] = "label";
  char content[] = "content";
  ASSERT_EQ(PdfTable_SetCell(table, 0, 1, label, content), 0);
  // Overwriting the caller's buffers shows whether the table kept a copy or the pointer. Both new
  // texts fit in the arrays.
  std::strcpy(label, "other");
  std::strcpy(content, "changed");
  EXPECT_STREQ(Cell(0, 1).label, "label");
  EXPECT_STREQ(Cell(0, 1).content, "content");

  // One entry per cell, row by row. The null at index 1 must remove the content set for (0, 1)
  // above, while that cell's label stays.
  const char* const contents[] = {"a", nullptr, "c", "d", "e", "f", "g", "h", "i"};
  ASSERT_EQ(PdfTable_SetContents(table, contents), 0);
  EXPECT_STREQ(Cell(0, 0).content, "a");
  EXPECT_EQ(Cell(0, 1).content, nullptr);
  EXPECT_STREQ(Cell(2, 2).content, "i");
  EXPECT_STREQ(Cell(0, 1).label, "label");
  const char* const labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  ASSERT_EQ(PdfTable_SetLabels(table, labels), 0);
  // Row 1, column 2 is entry 1 * 3 + 2 = 5, the sixth text.
  EXPECT_STREQ(Cell(1, 2).label, "6");
  ASSERT_EQ(PdfTable_SetLabels(table, nullptr), 0);  // no list: no labels
  EXPECT_EQ(Cell(1, 2).label, nullptr);

  ASSERT_EQ(PdfTable_SetTitle(table, "New"), 0);
  EXPECT_STREQ(table->title, "New");
  ASSERT_EQ(PdfTable_SetTitle(table, nullptr), 0);
  EXPECT_EQ(table->title, nullptr);
}

TEST_F(PdfTableModelTest, ColumnWidthsRunFromZeroToAHundredPercent) {
  // The upper limit itself is accepted. The setter looks at one width at a time; the sum is left
  // to the stroke.
  EXPECT_EQ(PdfTable_SetColumnWidth(table, 1, 100), 0);
  EXPECT_EQ(table->col_widths[1], 100);
  for (float refused : {100.5f, -1.0f}) {
    EXPECT_EQ(PdfTable_SetColumnWidth(table, 2, refused), -1);
    // The message speaks of the total, but here a single width is out of range; the column is
    // reported and the row is -1.
    EXPECT_EQ(TakeError(), (TableError{-12, -1, 2, "Total column width exceeds 100%"})) << refused;
    EXPECT_EQ(table->col_widths[2], 0);
  }
  EXPECT_EQ(PdfTable_SetColumnWidth(table, 3, 10), -1);
  EXPECT_EQ(TakeError(), (TableError{-2, -1, 3, kOutside}));
}

TEST_F(PdfTableModelTest, LabelsSwitchTheirGridStyleWithThem) {
  ASSERT_EQ(PdfTable_UseLabels(table, 0), 0);
  EXPECT_EQ(table->use_labels, 0);
  EXPECT_EQ(table->use_label_grid_style, 0);
  // The link goes one way: switching the labels sets both flags, switching the grid style sets
  // only its own, so the labels stay off.
  ASSERT_EQ(PdfTable_UseLabelGridStyle(table, 1), 0);
  EXPECT_EQ(table->use_labels, 0);
  EXPECT_EQ(table->use_label_grid_style, 1);
}

TEST_F(PdfTableModelTest, ReadingTheErrorClearsIt) {
  // Row 5 does not exist in this table, which leaves an error to read.
  PdfTable_SetCell(table, 5, 1, nullptr, nullptr);
  const char* message = nullptr;
  int row = 0;
  int col = 0;
  // Without a place for the message nothing is read, and the error stays.
  EXPECT_EQ(PdfTable_GetLastError(nullptr, &row, &col), 0);
  EXPECT_EQ(TakeError(), (TableError{-2, 5, 1, kOutside}));
  // The error was taken just above, so this reads an empty record: code 0, the text for an unknown
  // code, and -1 written over the zeros in row and col.
  EXPECT_EQ(PdfTable_GetLastError(&message, &row, &col), 0);
  EXPECT_STREQ(message, "Internal error. Unknown error code");
  EXPECT_EQ(row, -1);
  EXPECT_EQ(col, -1);
  // Succeeding operations leave a pending error alone.
  PdfTable_SetCell(table, 5, 1, nullptr, nullptr);
  // This one succeeds, and must not wipe the error of the call before it.
  PdfTable_SetCell(table, 1, 1, nullptr, nullptr);
  EXPECT_EQ(TakeError().code, -2);
}

TEST_F(PdfTableModelTest, LineDashOfAnUndefinedStyleIsRefusedAndDrawsNothing) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_Page page = HPDF_AddPage(doc);
  // PdfTable_SetLineDash takes no page; the stroke comes first so that the table has one to write
  // the dash to.
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 10, 10, 300, 0), 0);
  const std::string before = test::PageContent(doc);
  // The values just outside the defined styles, 0 to 7, on both sides.
  for (int style : {8, -1}) {
    EXPECT_EQ(PdfTable_SetLineDash(table, style), -1);
    EXPECT_EQ(TakeError(), (TableError{-8, -1, -1, "Use of undefined line style"}));
  }
  // The content must be the same as before the refused calls, not merely free of a wrong dash.
  EXPECT_EQ(test::PageContent(doc), before);

  for (int style = 0; style <= 7; ++style) EXPECT_EQ(PdfTable_SetLineDash(table, style), 0);
  std::vector<std::vector<std::string>> patterns;
  // Collects every dash operator on the page in order, so the list matches only if the stroke
  // itself set none and each style wrote exactly one.
  for (const auto& op : test::OpsNamed(test::PageOps(doc), "d")) patterns.push_back(op.args);
  // Indexed by style: style 0 is an empty pattern, a solid line, and style 7 alternates dashes of
  // 7 and 3 with gaps of 3.
  const std::vector<std::vector<std::string>> expected = {
      {"[]", "0"},     {"[1 1 ]", "0"}, {"[2 3 ]", "0"}, {"[2 5 ]", "0"},
      {"[3 3 ]", "0"}, {"[6 3 ]", "0"}, {"[7 5 ]", "0"}, {"[7 3 3 3 ]", "0"}};
  EXPECT_EQ(patterns, expected);
  // The document goes before the table, which TearDown destroys afterwards.
  HPDF_Free(doc);
}

}  // namespace
}  // namespace fm
