// What a stroke draws and in which order, the automatic height, the top-left
// anchor, the callbacks, tables from a description, and the rounded path.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "PdfTestSupport.h"
#include "TableTestSupport.h"
#include "table/PdfTable.h"

namespace fm {
namespace {

using test::OpsNamed;
using test::PdfOp;
using test::TableError;
using test::TakeError;

std::vector<std::string> Names(const std::vector<PdfOp>& ops) {
  std::vector<std::string> names;
  for (const PdfOp& op : ops) names.push_back(op.name);
  return names;
}

// Everything the callbacks saw, reached through the table's tag.
struct Calls {
  std::vector<std::tuple<unsigned, unsigned>> styles;
  std::vector<std::tuple<unsigned, unsigned, float, float, float, float>> canvases;
  std::vector<std::tuple<unsigned, unsigned>> table_canvases;
};

int RedStyle(void* tag, unsigned row, unsigned col, PdfTextStyle* style) {
  static_cast<Calls*>(tag)->styles.emplace_back(row, col);
  style->background = {1, 0, 0};
  style->colour = {0, 0, 1};
  return 1;
}
void CellCanvas(HPDF_Doc, HPDF_Page, void* tag, unsigned row, unsigned col, float x, float y,
                float width, float height) {
  static_cast<Calls*>(tag)->canvases.emplace_back(row, col, x, y, width, height);
}
void TableCanvas(HPDF_Doc, HPDF_Page, void* tag, unsigned row, unsigned col, float, float, float,
                 float) {
  static_cast<Calls*>(tag)->table_canvases.emplace_back(row, col);
}
const char* CellText(void*, unsigned, unsigned) { return "FromCell"; }
const char* TableText(void*, unsigned row, unsigned) { return row == 1 ? "FromTable" : nullptr; }
const char* LabelText(void*, unsigned, unsigned) { return "Relabelled"; }

class PdfTableStrokeTest : public test::TablePageTest {};

TEST_F(PdfTableStrokeTest, AutomaticHeightCountsRowsLabelsAndTheTitle) {
  float height = 0;
  PdfTable* table = PdfTable_Create(4, 2, nullptr);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 50, 100, 300, 0), 0);
  ASSERT_EQ(PdfTable_GetLastAutoHeight(&height), 0);
  EXPECT_FLOAT_EQ(height, 114);  // 4 x 1.5 x (10 + 9)
  EXPECT_FLOAT_EQ(table->height, 114);

  PdfTable_SetTitle(table, "Zones");
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 50, 100, 300, -5), 0);
  ASSERT_EQ(PdfTable_GetLastAutoHeight(&height), 0);
  EXPECT_FLOAT_EQ(height, 130.5f);  // and a title box of 1.5 x 11
  EXPECT_FLOAT_EQ(table->height, 114);

  PdfTable_UseLabels(table, 0);
  PdfTable_SetTitle(table, nullptr);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 50, 100, 300, 0), 0);
  ASSERT_EQ(PdfTable_GetLastAutoHeight(&height), 0);
  EXPECT_FLOAT_EQ(height, 60);

  // A given height leaves none to report.
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 50, 100, 300, 80), 0);
  EXPECT_EQ(PdfTable_GetLastAutoHeight(&height), -1);
  EXPECT_EQ(TakeError(), (TableError{-10, -1, -1, "No auto height available"}));
  PdfTable_Destroy(table);
}

TEST_F(PdfTableStrokeTest, NullHandlesAreRefusedBeforeAnything) {
  float height = 0;
  PdfTable* table = PdfTable_Create(4, 2, nullptr);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 50, 100, 300, 0), 0);
  const std::tuple<HPDF_Doc, HPDF_Page, PdfTable*> cases[] = {
      {nullptr, page, table}, {doc, nullptr, table}, {doc, page, nullptr}};
  for (const auto& [d, p, t] : cases) {
    EXPECT_EQ(PdfTable_Stroke(d, p, t, 0, 0, 100, 0), -1);
    EXPECT_EQ(TakeError(), (TableError{-6, -1, -1, "Invalid table handle"}));
  }
  // The height of the last real stroke is still there.
  ASSERT_EQ(PdfTable_GetLastAutoHeight(&height), 0);
  EXPECT_FLOAT_EQ(height, 114);
  PdfTable_Destroy(table);
}

TEST_F(PdfTableStrokeTest, AnchoredTableHangsFromItsTitleBoxTop) {
  PdfTable_SetAnchorTopLeft(1);
  PdfTable* table = PdfTable_Create(2, 2, "Title");
  PdfTable_SetTitleAlign(table, 1);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 40, 100, 300, 0), 0);
  const double top = HPDF_Page_GetHeight(page) - 100;
  EXPECT_FLOAT_EQ(table->posy, float(top - 16.5 - 57));

  const auto ops = test::PageOps(doc);
  // The title box is the last rectangle drawn; its top edge is y below the page top.
  const PdfOp box = OpsNamed(ops, "re").back();
  EXPECT_NEAR(box.Num(1) + box.Num(3), top, 1e-3);
  EXPECT_NEAR(box.Num(0), 40, 1e-3);
  EXPECT_NEAR(box.Num(2), 300, 1e-3);
  // The centred title, on its baseline 2 x frame + 0.28 x size over the box bottom
  // (the stroke leaves the title's font in force).
  const PdfOp title_at = OpsNamed(ops, "Td").back();
  EXPECT_NEAR(title_at.Num(0), 40 + (300 - HPDF_Page_TextWidth(page, "Title")) / 2, 1e-3);
  EXPECT_NEAR(title_at.Num(1), box.Num(1) + 2 + 0.28 * 11, 1e-3);
  EXPECT_EQ(Names(ops).back(), "ET");
  PdfTable_Destroy(table);
}

TEST_F(PdfTableStrokeTest, DrawsBackgroundCellsFrameHeaderRuleAndTitleInThatOrder) {
  PdfTable* table = PdfTable_Create(2, 2, "T");
  PdfTable_UseLabels(table, 0);
  PdfTable_UseHeaderRow(table, 1);
  PdfTable_SetCell(table, 0, 0, nullptr, "H");
  PdfTable_SetCell(table, 1, 1, nullptr, "B");
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 10, 10, 200, 0), 0);
  // Cell contents are set by libharu's text box: lines shown with "'", the
  // leading chosen by libharu the first time.
  const std::vector<std::string> expected = {
      "rg", "re", "f",  "RG", "w",  // background, grid colour
      "rg", "re", "B",  "Tf", "rg", "Tr", "BT", "TL", "Td", "'",  "ET", "w",
      "re", "S",                                                                // header cell
      "rg", "re", "B",  "Tf", "rg", "Tr", "w",  "re", "S",                      // empty header cell
      "Tf", "rg", "Tr", "w",  "re", "S",                                        // empty cell
      "Tf", "rg", "Tr", "BT", "Td", "'",  "ET", "w",  "re", "S",                // body cell
      "RG", "w",  "re", "S",                                                    // frame
      "m",  "l",  "S",                                                          // header rule
      "RG", "rg", "w",  "re", "B",  "Tf", "rg", "Tr", "BT", "Td", "Tj", "ET"};  // title
  const auto ops = test::PageOps(doc);
  EXPECT_EQ(Names(ops), expected);
  PdfTable_Destroy(table);
}

TEST_F(PdfTableStrokeTest, CallbacksSupplyTextsStylesAndDrawing) {
  Calls calls;
  PdfTable* table = PdfTable_Create(3, 2, nullptr);
  PdfTable_SetTag(table, &calls);
  PdfTable_SetCell(table, 0, 0, "L", "Stored");
  PdfTable_SetCell(table, 1, 0, nullptr, "Stored");
  PdfTable_SetCell(table, 2, 0, nullptr, "Stored");
  PdfTable_SetCellSpan(table, 0, 1, 2, 1);
  PdfTable_SetLabelCallback(table, LabelText);
  PdfTable_SetContentCallback(table, TableText);
  PdfTable_SetCellContentCallback(table, 2, 0, CellText);
  PdfTable_SetCanvasCallback(table, TableCanvas);
  PdfTable_SetCellCanvasCallback(table, 0, 1, CellCanvas);
  PdfTable_SetCellContentStyleCallback(table, 2, 0, RedStyle);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 100, 200, 200, 90), 0);

  // The cell's own style callback: once for the background, once for the text.
  EXPECT_EQ(calls.styles, (std::vector<std::tuple<unsigned, unsigned>>{{2, 0}, {2, 0}}));
  // The cell's canvas callback instead of the table's; the covered cell gets none.
  ASSERT_EQ(calls.canvases.size(), 1u);
  EXPECT_EQ(calls.canvases[0], std::make_tuple(0u, 1u, 200.0f, 230.0f, 100.0f, 60.0f));
  EXPECT_EQ(calls.table_canvases,
            (std::vector<std::tuple<unsigned, unsigned>>{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));

  const std::string content = test::PageContent(doc);
  EXPECT_NE(content.find("(Relabelled) Tj"), std::string::npos);
  EXPECT_NE(content.find("FromTable"), std::string::npos);  // row 1
  EXPECT_NE(content.find("FromCell"), std::string::npos);   // row 2, its own callback
  EXPECT_NE(content.find("Stored"), std::string::npos);     // row 0, the table's gave none
  // The style's background fills the cell and its colour sets the text.
  EXPECT_NE(content.find("1 0 0 rg\n100 200 100 30 re\nf"), std::string::npos) << content;
  EXPECT_NE(content.find("0 0 1 rg"), std::string::npos);
  PdfTable_Destroy(table);
}

TEST_F(PdfTableStrokeTest, LabelGridStyleDrawsOnlyTheTopAndALeftTick) {
  PdfTable* table = PdfTable_Create(2, 2, nullptr);
  PdfTable_SetCellSpan(table, 0, 0, 2, 1);
  ASSERT_EQ(PdfTable_Stroke(doc, page, table, 0, 0, 100, 40), 0);
  const auto ops = test::PageOps(doc);
  const auto starts = OpsNamed(ops, "m");
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_DOUBLE_EQ(starts[0].Num(1), 0);              // the spanning cell: from its bottom
  EXPECT_NEAR(starts[1].Num(1), 40 - 1.2 * 9, 1e-3);  // others: 1.2 x label size down
  EXPECT_NEAR(starts[2].Num(1), 20 - 1.2 * 9, 1e-3);
  PdfTable_Destroy(table);
}

TEST_F(PdfTableStrokeTest, StrokeFromDataBuildsDrawsAndDestroysATable) {
  static Calls calls;
  const PdfTableCellSpec specs[] = {
      {0, 0, 1, 2, "Wide", nullptr, nullptr, CellCanvas},
      {1, 1, 1, 1, "One", CellText, nullptr, nullptr},
      {0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
  };
  auto setup = [](PdfTable* table) {
    PdfTable_SetTag(table, &calls);
    PdfTable_SetContentCallback(table, TableText);
  };
  ASSERT_EQ(PdfTable_StrokeFromData(doc, page, "Data", 2, 2, 0, 0, 200, 0, specs, setup, nullptr),
            0);
  ASSERT_EQ(calls.canvases.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<4>(calls.canvases[0]), 200);
  const std::string content = test::PageContent(doc);
  for (const char* text : {"(Wide) Tj", "(One) Tj", "FromCell", "FromTable", "(Data) Tj"}) {
    EXPECT_NE(content.find(text), std::string::npos) << text;
  }
  float height = 0;
  ASSERT_EQ(PdfTable_GetLastAutoHeight(&height), 0);
  EXPECT_FLOAT_EQ(height, 2 * 1.5f * 19 + 16.5f);

  // A description the table refuses strokes nothing.
  const PdfTableCellSpec bad[] = {
      {0, 0, 1, 2, nullptr, nullptr, nullptr, nullptr},
      {0, 1, 1, 1, "covered", nullptr, nullptr, nullptr},
      {0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
  };
  PdfTableTheme* theme = PdfTable_CreateDefaultTheme();
  EXPECT_EQ(PdfTable_StrokeFromData(doc, page, nullptr, 2, 2, 0, 0, 100, 0, bad, nullptr, theme),
            -1);
  EXPECT_EQ(TakeError(), (TableError{-1, 0, 1, "Cell is part of another spanning cell"}));
  EXPECT_EQ(test::PageContent(doc), content);
  PdfTable_DestroyTheme(theme);
}

TEST_F(PdfTableStrokeTest, RoundedRectanglePathHasQuarterCurveCorners) {
  PdfTable_RoundedRectPath(page, 10, 20, 100, 50, 5);
  HPDF_Page_Stroke(page);
  const auto ops = test::PageOps(doc);
  EXPECT_EQ(Names(ops),
            (std::vector<std::string>{"m", "l", "v", "l", "v", "l", "v", "l", "v", "S"}));
  EXPECT_EQ(ops[0].args, (std::vector<std::string>{"10", "25"}));
  EXPECT_EQ(ops[2].args, (std::vector<std::string>{"10", "70", "15", "70"}));
  EXPECT_EQ(ops[4].args, (std::vector<std::string>{"110", "70", "110", "65"}));
  EXPECT_EQ(ops[6].args, (std::vector<std::string>{"110", "20", "105", "20"}));
  EXPECT_EQ(ops[8].args, (std::vector<std::string>{"10", "20", "10", "25"}));
}

}  // namespace
}  // namespace fm
