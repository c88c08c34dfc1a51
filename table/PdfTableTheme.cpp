// Themes: sets of styles and flags that tables copy from; the default theme
// is what every new table starts with.
#include <new>

#include "table/TableInternal.h"

namespace fm {

using table_internal::Fail;

PdfTableTheme* PdfTable_CreateDefaultTheme() {
  PdfTableTheme* theme = new (std::nothrow) PdfTableTheme{};
  if (theme != nullptr) {
    theme->content_style =
        new (std::nothrow) PdfTextStyle{"Courier", 10, {0.2f, 0.2f, 0.2f}, {1, 1, 1}, 0};
    theme->label_style =
        new (std::nothrow) PdfTextStyle{"Times-Italic", 9, {0.4f, 0.4f, 0.4f}, {1, 1, 1}, 0};
    theme->header_style =
        new (std::nothrow) PdfTextStyle{"Helvetica-Bold", 10, {0.2f, 0, 0}, {0.9f, 0.9f, 0.97f}, 1};
    theme->title_style =
        new (std::nothrow) PdfTextStyle{"Helvetica-Bold", 11, {0.2f, 0, 0}, {0.9f, 0.9f, 0.9f}, 0};
    theme->inner_grid = new (std::nothrow) PdfGridStyle{0.7f, {0.5f, 0.5f, 0.5f}};
    theme->outer_grid = new (std::nothrow) PdfGridStyle{1.0f, {0.2f, 0.2f, 0.2f}};
    theme->use_labels = 1;
    theme->use_label_grid_style = 1;
    theme->use_header_row = 0;
  }
  if (theme == nullptr || theme->content_style == nullptr || theme->label_style == nullptr ||
      theme->header_style == nullptr || theme->title_style == nullptr ||
      theme->inner_grid == nullptr || theme->outer_grid == nullptr) {
    if (theme != nullptr) PdfTable_DestroyTheme(theme);
    Fail(PDFTABLE_ERR_MEMORY);
    return nullptr;
  }
  return theme;
}

int PdfTable_DestroyTheme(PdfTableTheme* theme) {
  if (theme == nullptr) return Fail(PDFTABLE_ERR_THEME);
  delete theme->content_style;
  delete theme->label_style;
  delete theme->header_style;
  delete theme->title_style;
  delete theme->inner_grid;
  delete theme->outer_grid;
  delete theme;
  return 0;
}

int PdfTable_ApplyTheme(PdfTable* table, PdfTableTheme* theme) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  if (theme == nullptr) return Fail(PDFTABLE_ERR_THEME);
  table->use_header_row = theme->use_header_row;
  table->use_labels = theme->use_labels;
  table->use_label_grid_style = theme->use_label_grid_style;
  // The label and content styles keep the table's own align.
  auto copy_without_align = [](PdfTextStyle* to, const PdfTextStyle& from) {
    const int align = to->align;
    *to = from;
    to->align = align;
  };
  if (theme->label_style != nullptr) copy_without_align(&table->label_style, *theme->label_style);
  if (theme->content_style != nullptr) {
    copy_without_align(&table->content_style, *theme->content_style);
  }
  if (theme->header_style != nullptr) table->header_style = *theme->header_style;
  if (theme->title_style != nullptr) table->title_style = *theme->title_style;
  if (theme->inner_grid != nullptr) table->inner_grid = *theme->inner_grid;
  if (theme->outer_grid != nullptr) table->outer_grid = *theme->outer_grid;
  return 0;
}

}  // namespace fm
