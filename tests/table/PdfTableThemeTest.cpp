// The default theme and what applying a theme copies into a table.
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "table/PdfTable.h"

namespace fm {
namespace {

using test::TableError;
using test::TakeError;

// Checks the values of the default theme, and which of a theme's settings reach a table when it is
// applied. Both tests compare whole text styles through this helper, whose non-fatal expectations
// let one run show every field that differs. The second test gives table and theme different
// values first, so that a kept setting can be told from a copied one. The error record is shared
// state that a read clears, so each check sees only what came since the last read.
void ExpectStyle(const PdfTextStyle& style, const char* font, float size, HPDF_RGBColor colour,
                 HPDF_RGBColor background, int align) {
  EXPECT_STREQ(style.font, font);
  EXPECT_FLOAT_EQ(style.size, size);
  EXPECT_FLOAT_EQ(style.colour.r, colour.r);
  EXPECT_FLOAT_EQ(style.colour.g, colour.g);
  EXPECT_FLOAT_EQ(style.colour.b, colour.b);
  EXPECT_FLOAT_EQ(style.background.r, background.r);
  EXPECT_FLOAT_EQ(style.background.g, background.g);
  EXPECT_FLOAT_EQ(style.background.b, background.b);
  EXPECT_EQ(style.align, align);
}

TEST(PdfTableTheme, DefaultTheme) {
  PdfTableTheme* theme = PdfTable_CreateDefaultTheme();
  // Fatal, because the lines below dereference the theme.
  ASSERT_NE(theme, nullptr);
  ExpectStyle(*theme->content_style, "Courier", 10, {0.2f, 0.2f, 0.2f}, {1, 1, 1}, 0);
  ExpectStyle(*theme->label_style, "Times-Italic", 9, {0.4f, 0.4f, 0.4f}, {1, 1, 1}, 0);
  ExpectStyle(*theme->header_style, "Helvetica-Bold", 10, {0.2f, 0, 0}, {0.9f, 0.9f, 0.97f}, 1);
  ExpectStyle(*theme->title_style, "Helvetica-Bold", 11, {0.2f, 0, 0}, {0.9f, 0.9f, 0.9f}, 0);
  EXPECT_FLOAT_EQ(theme->inner_grid->width, 0.7f);
  EXPECT_FLOAT_EQ(theme->inner_grid->colour.g, 0.5f);
  EXPECT_FLOAT_EQ(theme->outer_grid->width, 1.0f);
  EXPECT_FLOAT_EQ(theme->outer_grid->colour.b, 0.2f);
  EXPECT_EQ(theme->use_labels, 1);
  EXPECT_EQ(theme->use_label_grid_style, 1);
  EXPECT_EQ(theme->use_header_row, 0);
  EXPECT_EQ(PdfTable_DestroyTheme(theme), 0);
}

TEST(PdfTableTheme, ApplyingCopiesFlagsAndTheStylesTheThemeHas) {
  TakeError();
  PdfTable* table = PdfTable_Create(1, 1, nullptr);
  PdfTable_SetContentStyle(table, "Times-Roman", 7, 0, 0, 0, 1, 1, 1);
  table->content_style.align = 2;
  // Neither the default label align of 0 nor the 1 set on the theme below, so a 2 at the end can
  // only be the table's own.
  table->label_style.align = 2;

  PdfTableTheme* theme = PdfTable_CreateDefaultTheme();
  // The three flags are the reverse of the default theme's 1, 1 and 0.
  theme->use_labels = 0;
  theme->use_label_grid_style = 0;
  theme->use_header_row = 1;
  theme->label_style->align = 1;
  theme->header_style->align = 2;
  theme->title_style->align = 2;
  delete theme->content_style;  // a theme without a content style leaves the table's
  // Without the null, applying and later destroying the theme would meet a dangling pointer.
  theme->content_style = nullptr;

  EXPECT_EQ(PdfTable_ApplyTheme(table, theme), 0);
  EXPECT_EQ(TakeError().code, 0);
  EXPECT_EQ(table->use_labels, 0);
  EXPECT_EQ(table->use_label_grid_style, 0);
  EXPECT_EQ(table->use_header_row, 1);
  ExpectStyle(table->content_style, "Times-Roman", 7, {0, 0, 0}, {1, 1, 1}, 2);
  EXPECT_STREQ(table->label_style.font, "Times-Italic");
  EXPECT_EQ(table->label_style.align, 2);  // the label and content styles keep their align
  EXPECT_EQ(table->header_style.align, 2);
  EXPECT_EQ(table->title_style.align, 2);

  EXPECT_EQ(PdfTable_ApplyTheme(table, nullptr), -1);
  EXPECT_EQ(TakeError(), (TableError{-9, -1, -1, "Invalid theme handler"}));
  // The read above emptied the record, so the -9 below comes from this call.
  EXPECT_EQ(PdfTable_DestroyTheme(nullptr), -1);
  EXPECT_EQ(TakeError().code, -9);
  // Applying does not hand the theme over to the table: each is destroyed on its own.
  PdfTable_DestroyTheme(theme);
  PdfTable_Destroy(table);
}

}  // namespace
}  // namespace fm
