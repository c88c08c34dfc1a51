// Building and configuring a table: creation, cells and spans, widths, texts,
// styles, flags and callbacks.
#include <cstring>
#include <new>

#include "table/TableInternal.h"

namespace fm {

using table_internal::Fail;

namespace {

// An own copy of text, or null for null. *failed tells a failed allocation.
char* CopyText(const char* text, bool* failed) {
  *failed = false;
  // A null result has two meanings here, no text or no memory, so callers have to test the flag
  // and not the pointer.
  if (text == nullptr) return nullptr;
  // The terminating zero is counted and copied along, so "Sum" takes 4 bytes and an empty text
  // still gets its own 1-byte block.
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[size];
  if (copy == nullptr) {
    *failed = true;
    return nullptr;
  }
  std::memcpy(copy, text, size);
  return copy;
}

// Replaces *slot by a copy of text; 0, or -1 (-5) leaving *slot as it was.
int ReplaceText(char** slot, const char* text) {
  bool failed = false;
  // The copy is made before the old text is freed, so text may even be the string already stored
  // in the slot.
  char* copy = CopyText(text, &failed);
  if (failed) return Fail(PDFTABLE_ERR_MEMORY);
  delete[] * slot;
  *slot = copy;
  return 0;
}

// Checks nothing: row and col must already be known to lie inside. With 3 columns, row 2 and
// column 1 give index 2 * 3 + 1 = 7; the product is formed in size_t rather than in unsigned.
PdfTableCell& CellAt(PdfTable* table, unsigned row, unsigned col) {
  return table->cells[std::size_t(row) * table->cols + col];
}

// The checks of every operation on one cell: 0, or -1 with -3, -2 or (when
// covered cells are refused) -1 set.
int CheckCell(PdfTable* table, unsigned row, unsigned col, bool refuse_covered) {
  // The order matters: the dimensions can be read only from a non-null table, and CellAt may be
  // used only once both indexes are in range.
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  if (row >= table->rows || col >= table->cols)
    return Fail(PDFTABLE_ERR_OUTSIDE, int(row), int(col));
  if (refuse_covered && CellAt(table, row, col).parent != nullptr) {
    return Fail(PDFTABLE_ERR_SPANNED, int(row), int(col));
  }
  return 0;
}

// Uncovers the area the anchor spans and makes it 1 x 1 again.
void UndoSpan(PdfTable* table, unsigned row, unsigned col) {
  PdfTableCell& anchor = CellAt(table, row, col);
  // Only an anchor has a span above 1, so for other cells no parent is touched. The loops need the
  // old spans, which is why these are reset afterwards. Cells of a new table start with spans of
  // 0, which the layout treats like 1.
  if (anchor.rowspan > 1 || anchor.colspan > 1) {
    for (unsigned r = row; r < row + anchor.rowspan; ++r) {
      for (unsigned c = col; c < col + anchor.colspan; ++c) CellAt(table, r, c).parent = nullptr;
    }
  }
  anchor.rowspan = 1;
  anchor.colspan = 1;
}

// Leaves align alone, so an alignment set earlier survives a change of style. The font string is
// only pointed to and has to outlive its use by the table.
void SetStyle(PdfTextStyle* style, const char* font, float size, float r, float g, float b,
              float bg_r, float bg_g, float bg_b) {
  style->font = font;
  style->size = size;
  style->colour = {r, g, b};
  style->background = {bg_r, bg_g, bg_b};
}

// The member pointer picks which text of the cells is replaced. A null array clears that text in
// the whole table. When memory runs out midway, the cells before that point keep their new texts
// and the rest their old ones. Spans stay as they are and covered cells get texts too, unlike in
// PdfTable_SetCell.
int SetTexts(PdfTable* table, const char* const* texts, char* PdfTableCell::*field) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  const std::size_t count = std::size_t(table->rows) * table->cols;
  for (std::size_t i = 0; i < count; ++i) {
    if (ReplaceText(&(table->cells[i].*field), texts != nullptr ? texts[i] : nullptr) != 0) {
      return -1;
    }
  }
  return 0;
}

}  // namespace

PdfTable* PdfTable_Create(unsigned rows, unsigned cols, const char* title) {
  if (rows == 0 || cols == 0) {
    Fail(PDFTABLE_ERR_OUTSIDE, int(rows), int(cols));
    return nullptr;
  }
  // The braces zero the record, so the callbacks, the tag and the flags start out null or off, and
  // the cleanup below can delete members whose allocation failed.
  PdfTable* table = new (std::nothrow) PdfTable{};
  if (table != nullptr) {
    table->cells = new (std::nothrow) PdfTableCell[std::size_t(rows) * cols]{};
    table->col_widths = new (std::nothrow) float[cols]{};
  }
  bool failed = false;
  if (table != nullptr) table->title = CopyText(title, &failed);
  // One test covers the four allocations. The title needs no delete in this branch if its own copy
  // failed, since it is null then.
  if (table == nullptr || table->cells == nullptr || table->col_widths == nullptr || failed) {
    if (table != nullptr) {
      delete[] table->cells;
      delete[] table->col_widths;
      delete table;
    }
    Fail(PDFTABLE_ERR_MEMORY);
    return nullptr;
  }
  table->rows = rows;
  table->cols = cols;
  // Without memory for the theme the table keeps zeroed styles (-9 pending).
  PdfTableTheme* theme = PdfTable_CreateDefaultTheme();
  // The theme's styles are copied into the table, so the temporary theme can go right after.
  PdfTable_ApplyTheme(table, theme);
  PdfTable_DestroyTheme(theme);
  return table;
}

// Frees what the table owns: the text copies, the cells, the widths and the record itself. Font
// names and the tag are only referenced and stay with the caller.
int PdfTable_Destroy(PdfTable* table) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  const std::size_t count = std::size_t(table->rows) * table->cols;
  for (std::size_t i = 0; i < count; ++i) {
    delete[] table->cells[i].label;
    delete[] table->cells[i].content;
  }
  delete[] table->cells;
  delete[] table->col_widths;
  delete[] table->title;
  delete table;
  return 0;
}

int PdfTable_SetCell(PdfTable* table, unsigned row, unsigned col, const char* label,
                     const char* content) {
  if (CheckCell(table, row, col, true) != 0) return -1;
  PdfTableCell& cell = CellAt(table, row, col);
  bool label_failed = false;
  bool content_failed = false;
  // Both copies are made before the cell is changed, so a failure leaves its texts and span as
  // they were. Whichever copy did succeed is freed; deleting the null one does nothing.
  char* label_copy = CopyText(label, &label_failed);
  char* content_copy = CopyText(content, &content_failed);
  if (label_failed || content_failed) {
    delete[] label_copy;
    delete[] content_copy;
    return Fail(PDFTABLE_ERR_MEMORY);
  }
  delete[] cell.label;
  delete[] cell.content;
  cell.label = label_copy;
  cell.content = content_copy;
  // A 1 x 1 cell covers nothing: the cells of its earlier span are shown again.
  UndoSpan(table, row, col);
  return 0;
}

int PdfTable_SetCellSpan(PdfTable* table, unsigned row, unsigned col, unsigned rowspan,
                         unsigned colspan) {
  // Only the position is checked at first, because the subtractions below would wrap for a row or
  // column outside. Covered cells are refused after the span test, so a bad span on a covered cell
  // reports -7 and not -1.
  if (CheckCell(table, row, col, false) != 0) return -1;
  // Comparing with what remains, instead of adding row and rowspan, cannot overflow. With 5 rows,
  // a cell in row 3 can span at most 5 - 3 = 2.
  if (rowspan == 0 || colspan == 0 || rowspan > table->rows - row || colspan > table->cols - col) {
    return Fail(PDFTABLE_ERR_SPAN_OUTSIDE, int(row), int(col));
  }
  if (CheckCell(table, row, col, true) != 0) return -1;
  // The old area is released first, so shrinking a 1 x 3 span to 1 x 2 makes its third cell
  // visible again.
  UndoSpan(table, row, col);
  PdfTableCell& anchor = CellAt(table, row, col);
  anchor.rowspan = rowspan;
  anchor.colspan = colspan;
  for (unsigned r = row; r < row + rowspan; ++r) {
    for (unsigned c = col; c < col + colspan; ++c) {
      // The anchor's own parent stays null; otherwise the stroke would skip it along with the
      // cells it covers.
      if (r == row && c == col) continue;
      PdfTableCell& covered = CellAt(table, r, c);
      // The parent is what marks a cell as covered, for the stroke as well as for CheckCell. The
      // cell's texts and callbacks are kept and count again once the span is undone.
      covered.parent = &anchor;
      covered.rowspan = 1;
      covered.colspan = 1;
    }
  }
  return 0;
}

int PdfTable_ClearSpans(PdfTable* table) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  const std::size_t count = std::size_t(table->rows) * table->cols;
  // With the parents of all cells cleared in the same pass, no area has to be walked as in
  // UndoSpan.
  for (std::size_t i = 0; i < count; ++i) {
    table->cells[i].rowspan = 1;
    table->cells[i].colspan = 1;
    table->cells[i].parent = nullptr;
  }
  return 0;
}

int PdfTable_SetColumnWidth(PdfTable* table, unsigned col, float percent) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  if (col >= table->cols) return Fail(PDFTABLE_ERR_OUTSIDE, -1, int(col));
  // Written as a negation so that NaN, which fails both comparisons, is refused as well. The sum
  // of the columns is checked only by the layout.
  if (!(percent >= 0 && percent <= 100)) return Fail(PDFTABLE_ERR_WIDTH_OVER, -1, int(col));
  // The layout stores the shares it computes in the same array, so after a stroke a column takes a
  // share again only if it is set back to 0 here.
  table->col_widths[col] = percent;
  return 0;
}

int PdfTable_SetLabels(PdfTable* table, const char* const* labels) {
  return SetTexts(table, labels, &PdfTableCell::label);
}

int PdfTable_SetContents(PdfTable* table, const char* const* contents) {
  return SetTexts(table, contents, &PdfTableCell::content);
}

// A null title removes the title, and with it the box and its height.
int PdfTable_SetTitle(PdfTable* table, const char* title) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  return ReplaceText(&table->title, title);
}

int PdfTable_SetTitleStyle(PdfTable* table, const char* font, float size, float r, float g, float b,
                           float bg_r, float bg_g, float bg_b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  SetStyle(&table->title_style, font, size, r, g, b, bg_r, bg_g, bg_b);
  return 0;
}

int PdfTable_SetHeaderStyle(PdfTable* table, const char* font, float size, float r, float g,
                            float b, float bg_r, float bg_g, float bg_b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  SetStyle(&table->header_style, font, size, r, g, b, bg_r, bg_g, bg_b);
  return 0;
}

int PdfTable_SetLabelStyle(PdfTable* table, const char* font, float size, float r, float g, float b,
                           float bg_r, float bg_g, float bg_b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  SetStyle(&table->label_style, font, size, r, g, b, bg_r, bg_g, bg_b);
  return 0;
}

// The content style is more than the default font: its size enters the automatic height, its
// background is painted under the whole grid, and copies of it are offered to the style callbacks.
int PdfTable_SetContentStyle(PdfTable* table, const char* font, float size, float r, float g,
                             float b, float bg_r, float bg_g, float bg_b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  SetStyle(&table->content_style, font, size, r, g, b, bg_r, bg_g, bg_b);
  return 0;
}

// The value is not checked; the drawing treats anything but 1 and 2 as left.
int PdfTable_SetTitleAlign(PdfTable* table, int align) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->title_style.align = align;
  return 0;
}

int PdfTable_SetHeaderAlign(PdfTable* table, int align) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->header_style.align = align;
  return 0;
}

int PdfTable_SetBackground(PdfTable* table, float r, float g, float b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->content_style.background = {r, g, b};
  return 0;
}

int PdfTable_UseHeaderRow(PdfTable* table, int on) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->use_header_row = on;
  return 0;
}

// Overwrites the grid flag too, so a different choice through PdfTable_UseLabelGridStyle has to
// come after this call.
int PdfTable_UseLabels(PdfTable* table, int on) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->use_labels = on;
  table->use_label_grid_style = on;
  return 0;
}

int PdfTable_UseLabelGridStyle(PdfTable* table, int on) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->use_label_grid_style = on;
  return 0;
}

int PdfTable_SetInnerGrid(PdfTable* table, float width, float r, float g, float b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->inner_grid = {width, {r, g, b}};
  return 0;
}

int PdfTable_SetOuterGrid(PdfTable* table, float width, float r, float g, float b) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->outer_grid = {width, {r, g, b}};
  return 0;
}

int PdfTable_SetTag(PdfTable* table, void* tag) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->tag = tag;
  return 0;
}

// The callback is asked only for cells that have a stored label, so it can replace a label but not
// add one.
int PdfTable_SetLabelCallback(PdfTable* table, PdfTableTextCallback callback) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->label_callback = callback;
  return 0;
}

// Serves the cells without a content callback of their own, including those with no stored
// content.
int PdfTable_SetContentCallback(PdfTable* table, PdfTableTextCallback callback) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->content_callback = callback;
  return 0;
}

int PdfTable_SetContentStyleCallback(PdfTable* table, PdfTableStyleCallback callback) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->content_style_callback = callback;
  return 0;
}

int PdfTable_SetCanvasCallback(PdfTable* table, PdfTableCanvasCallback callback) {
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  table->canvas_callback = callback;
  return 0;
}

// Null hands the cell back to the table's callback.
int PdfTable_SetCellContentCallback(PdfTable* table, unsigned row, unsigned col,
                                    PdfTableTextCallback callback) {
  if (CheckCell(table, row, col, true) != 0) return -1;
  CellAt(table, row, col).content_callback = callback;
  return 0;
}

int PdfTable_SetCellContentStyleCallback(PdfTable* table, unsigned row, unsigned col,
                                         PdfTableStyleCallback callback) {
  if (CheckCell(table, row, col, true) != 0) return -1;
  CellAt(table, row, col).content_style_callback = callback;
  return 0;
}

int PdfTable_SetCellCanvasCallback(PdfTable* table, unsigned row, unsigned col,
                                   PdfTableCanvasCallback callback) {
  if (CheckCell(table, row, col, true) != 0) return -1;
  CellAt(table, row, col).canvas_callback = callback;
  return 0;
}

int PdfTable_SetCellStyle(PdfTable* table, unsigned row, unsigned col, const char* font, float size,
                          float r, float g, float b, float bg_r, float bg_g, float bg_b) {
  // A non-null font is what makes the cell's own style count, so passing a null font switches it
  // off again.
  if (CheckCell(table, row, col, false) != 0) return -1;
  SetStyle(&CellAt(table, row, col).style, font, size, r, g, b, bg_r, bg_g, bg_b);
  return 0;
}

int PdfTable_SetLineDash(PdfTable* table, int style) {
  // Indexed by style. Shorter patterns are padded with zeros that are never passed on, since
  // kCounts gives the used length: style 7 uses all four numbers, 7 on, 3 off, 3 on, 3 off.
  static const HPDF_UINT16 kPatterns[][4] = {{},     {1, 1}, {2, 3}, {2, 5},
                                             {3, 3}, {6, 3}, {7, 5}, {7, 3, 3, 3}};
  static const HPDF_UINT kCounts[] = {0, 2, 2, 2, 2, 2, 2, 4};
  if (table == nullptr) return Fail(PDFTABLE_ERR_NULL_TABLE);
  if (style < 0 || style > 7) return Fail(PDFTABLE_ERR_LINE_STYLE);
  // The page is known only from a stroke, so one has to come first. The pattern then applies to
  // lines drawn on that page afterwards.
  HPDF_Page_SetDash(table->page, style == 0 ? nullptr : kPatterns[style], kCounts[style], 0);
  return 0;
}

}  // namespace fm
