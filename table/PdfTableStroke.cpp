// Drawing a laid-out table: backgrounds, callbacks' drawing, labels, contents,
// borders, the frame, the header rule and the title box, in that order. No
// graphics state is saved: what the last drawing set stays on the page.
#include "table/TableInternal.h"

namespace fm {

using table_internal::Fail;

namespace {

// Text and areas share the page's one fill colour, so a cell's background has to be painted before
// this call and not between it and the text.
void ApplyTextStyle(const PdfTable* table, const PdfTextStyle& style) {
  HPDF_Page_SetFontAndSize(table->page, HPDF_GetFont(table->doc, style.font, "CP1251"), style.size);
  HPDF_Page_SetRGBFill(table->page, style.colour.r, style.colour.g, style.colour.b);
  HPDF_Page_SetTextRenderingMode(table->page, HPDF_FILL);
}

// Only adds the box to the current path; the caller paints it with Fill, FillStroke or Stroke. The
// cell's offsets are relative to the grid, hence the added position.
void CellRectangle(const PdfTable* table, const PdfTableCell& cell) {
  HPDF_Page_Rectangle(table->page, table->posx + cell.delta_x, table->posy + cell.delta_y,
                      cell.width, cell.height);
}

void FillCell(const PdfTable* table, const PdfTableCell& cell, const HPDF_RGBColor& colour) {
  HPDF_Page_SetRGBFill(table->page, colour.r, colour.g, colour.b);
  CellRectangle(table, cell);
  HPDF_Page_Fill(table->page);
}

void DrawCellTexts(PdfTable* table, unsigned row, unsigned col, const PdfTableCell& cell) {
  HPDF_Page page = table->page;
  const float left = table->posx + cell.delta_x;
  const float bottom = table->posy + cell.delta_y;
  const float top = bottom + cell.height;
  const bool header = table->use_header_row && row == 0;

  if (header) {
    HPDF_Page_SetRGBFill(page, table->header_style.background.r, table->header_style.background.g,
                         table->header_style.background.b);
    CellRectangle(table, cell);
    // Outlines the box as well, in the stroke colour and line width the page has at this moment.
    HPDF_Page_FillStroke(page);
  }

  if (!header && table->use_labels && cell.label != nullptr) {
    ApplyTextStyle(table, table->label_style);
    const char* label = cell.label;
    if (table->label_callback != nullptr) {
      // A null from the callback keeps the stored label.
      if (const char* text = table->label_callback(table->tag, row, col)) label = text;
    }
    // The pad clears the line at the cell's left edge, which in column 0 is the outer frame. An
    // inner width of 0.5 gives 2.5 points.
    const float pad = (col == 0 ? table->outer_grid.width : table->inner_grid.width) + 2;
    HPDF_Page_BeginText(page);
    HPDF_Page_TextOut(page, left + pad, top - 1.05f * table->label_style.size, label);
    HPDF_Page_EndText(page);
  }

  const char* content = cell.content;
  // The cell's callback wins outright: if it returns null, the stored content is used and the
  // table's callback is not asked.
  PdfTableTextCallback content_callback =
      cell.content_callback != nullptr ? cell.content_callback : table->content_callback;
  if (content_callback != nullptr) {
    if (const char* text = content_callback(table->tag, row, col)) content = text;
  }

  if (header) {
    ApplyTextStyle(table, table->header_style);
  } else {
    ApplyTextStyle(table, table->content_style);
    // The order of precedence is the cell's style callback, the table's style callback, the cell's
    // own style, then the content style applied above.
    PdfTextStyle offered = table->content_style;
    bool chosen = cell.content_style_callback != nullptr &&
                  cell.content_style_callback(table->tag, row, col, &offered) != 0;
    if (!chosen && table->content_style_callback != nullptr) {
      // Offered afresh, since the cell's callback may have changed the copy and still returned 0.
      offered = table->content_style;
      chosen = table->content_style_callback(table->tag, row, col, &offered) != 0;
    }
    if (chosen) {
      ApplyTextStyle(table, offered);
    } else if (cell.style.font != nullptr) {
      ApplyTextStyle(table, cell.style);
    }
  }

  if (content != nullptr) {
    // libharu wraps the text to the cell's width at the page's text leading;
    // what does not fit is left out, which its status would tell.
    HPDF_Page_BeginText(page);
    HPDF_Page_TextRect(page, left, top, left + cell.width, bottom, content, HPDF_TALIGN_CENTER,
                       nullptr);
    HPDF_Page_EndText(page);
  }
}

// The title box over the grid; its height, 0 without a title.
float DrawTitle(PdfTable* table) {
  if (table->title == nullptr) return 0;
  HPDF_Page page = table->page;
  const PdfTextStyle& style = table->title_style;
  const PdfGridStyle& frame = table->outer_grid;
  // PdfTable_Stroke subtracts the same 1.5 times the size for the top-left anchor, so the two
  // factors must stay equal. Size 12 gives 18 points.
  const float box_height = 1.5f * style.size;
  const float box_bottom = table->posy + table->height;
  HPDF_Page_SetRGBStroke(page, frame.colour.r, frame.colour.g, frame.colour.b);
  HPDF_Page_SetRGBFill(page, style.background.r, style.background.g, style.background.b);
  HPDF_Page_SetLineWidth(page, frame.width);
  HPDF_Page_Rectangle(page, table->posx, box_bottom, table->width, box_height);
  HPDF_Page_FillStroke(page);

  ApplyTextStyle(table, style);
  const float inset = frame.width + 3;
  // Measured in the page's current font, so the title style has to be applied before this.
  const float text_width = HPDF_Page_TextWidth(page, table->title);
  float x = table->posx + inset;
  if (style.align == 1) {
    // In a 400 point grid a 100 point title starts 150 points from the left edge. Right-aligned
    // with a frame of 0.5, the inset is 3.5 and it starts at 296.5.
    x = table->posx + (table->width - text_width) / 2;
  } else if (style.align == 2) {
    x = table->posx + table->width - text_width - inset;
  }
  HPDF_Page_BeginText(page);
  HPDF_Page_TextOut(page, x, box_bottom + 2 * frame.width + 0.28f * style.size, table->title);
  HPDF_Page_EndText(page);
  return box_height;
}

}  // namespace

int PdfTable_Stroke(HPDF_Doc doc, HPDF_Page page, PdfTable* table, float x, float y, float width,
                    float height) {
  if (doc == nullptr || page == nullptr || table == nullptr) {
    return Fail(PDFTABLE_ERR_INVALID_HANDLE);
  }
  // Drops the value of the earlier stroke, so that a given height leaves none to report.
  table_internal::SetLastAutoHeight(0);
  if (height <= 0) {
    const float line =
        table->content_style.size + (table->use_labels ? table->label_style.size : 0);
    // For 10 rows with content size 10 and label size 6, a row gets 1.5 * 16 = 24 points and the
    // grid 240.
    height = float(table->rows) * 1.5f * line;
    table_internal::SetLastAutoHeight(height);
  }
  if (table_internal::AnchorTopLeft()) {
    // Turns the distance from the top into the grid's bottom edge, so the height must be final by
    // now. On a page 842 high, y 50 and height 240 give 552; a title of size 12 lowers that to
    // 534.
    y = HPDF_Page_GetHeight(page) - y - height;
    if (table->title != nullptr) y -= 1.5f * table->title_style.size;
  }
  table->doc = doc;
  table->page = page;
  table->posx = x;
  table->posy = y;
  table->width = width;
  table->height = height;
  // The layout reads the width and height stored just above, and the drawing helpers take page and
  // position from the table too, so these fields are set first.
  if (table_internal::LayOut(table) != 0) return -1;

  const HPDF_RGBColor& background = table->content_style.background;
  HPDF_Page_SetRGBFill(page, background.r, background.g, background.b);
  HPDF_Page_Rectangle(page, x, y, width, height);
  HPDF_Page_Fill(page);

  const PdfGridStyle& inner = table->inner_grid;
  HPDF_Page_SetRGBStroke(page, inner.colour.r, inner.colour.g, inner.colour.b);
  HPDF_Page_SetLineWidth(page, inner.width);
  for (unsigned r = 0; r < table->rows; ++r) {
    for (unsigned c = 0; c < table->cols; ++c) {
      const PdfTableCell& cell = table->cells[std::size_t(r) * table->cols + c];
      // The anchor's box already includes the covered cells' area.
      if (cell.parent != nullptr) continue;
      // This callback runs twice per stroke, here for the background and in DrawCellTexts for the
      // text, so it should give the same answer both times.
      if (cell.content_style_callback != nullptr) {
        PdfTextStyle offered = table->content_style;
        if (cell.content_style_callback(table->tag, r, c, &offered) != 0) {
          FillCell(table, cell, offered.background);
        }
      } else if (cell.style.font != nullptr) {
        FillCell(table, cell, cell.style.background);
      }

      const float left = x + cell.delta_x;
      const float bottom = y + cell.delta_y;
      PdfTableCanvasCallback canvas =
          cell.canvas_callback != nullptr ? cell.canvas_callback : table->canvas_callback;
      if (canvas != nullptr) {
        canvas(doc, page, table->tag, r, c, left, bottom, cell.width, cell.height);
      }

      DrawCellTexts(table, r, c, cell);

      // The canvas callback draws on the same page and may have changed the line width.
      HPDF_Page_SetLineWidth(page, inner.width);
      if (table->use_label_grid_style) {
        const float top = bottom + cell.height;
        // Draws an open box: a short tick down the left side, 7.2 points for label size 6, and the
        // top edge. A cell spanning rows gets its whole left side. The remaining edges come from
        // the neighbours and the outer frame.
        HPDF_Page_MoveTo(page, left,
                         cell.rowspan > 1 ? bottom : top - 1.2f * table->label_style.size);
        HPDF_Page_LineTo(page, left, top);
        HPDF_Page_LineTo(page, left + cell.width, top);
      } else {
        CellRectangle(table, cell);
      }
      HPDF_Page_Stroke(page);
    }
  }

  // The frame comes after the cells so that it lies over the inner lines along the border.
  const PdfGridStyle& outer = table->outer_grid;
  HPDF_Page_SetRGBStroke(page, outer.colour.r, outer.colour.g, outer.colour.b);
  HPDF_Page_SetLineWidth(page, outer.width);
  HPDF_Page_Rectangle(page, x, y, width, height);
  HPDF_Page_Stroke(page);

  if (table->use_header_row) {
    // The first cell's bottom edge, so if that cell spans several rows the rule moves down with
    // it.
    const float rule_y = y + table->cells[0].delta_y;
    HPDF_Page_MoveTo(page, x + table->cells[0].delta_x, rule_y);
    HPDF_Page_LineTo(page, x + width, rule_y);
    HPDF_Page_Stroke(page);
  }

  const float title_height = DrawTitle(table);
  // A value above 0 means this stroke chose its height. With the figures above, 240 + 18 = 258 is
  // reported.
  if (table_internal::LastAutoHeight() > 0) {
    table_internal::SetLastAutoHeight(table_internal::LastAutoHeight() + title_height);
  }
  return 0;
}

int PdfTable_StrokeFromData(HPDF_Doc doc, HPDF_Page page, const char* title, unsigned rows,
                            unsigned cols, float x, float y, float width, float height,
                            const PdfTableCellSpec* specs, PdfTableSetupCallback setup,
                            PdfTableTheme* theme) {
  PdfTable* table = PdfTable_Create(rows, cols, title);
  if (table == nullptr) return -1;
  // Laid over the default theme that PdfTable_Create has already applied.
  if (theme != nullptr) PdfTable_ApplyTheme(table, theme);
  for (const PdfTableCellSpec* spec = specs; spec != nullptr && (spec->rowspan || spec->colspan);
       ++spec) {
    // The text must precede the span, because PdfTable_SetCell makes the cell 1 x 1 again. The
    // chain stops at the first failure, whose error stays pending: destroying a non-null table
    // sets none.
    if (PdfTable_SetCell(table, spec->row, spec->col, spec->label, nullptr) != 0 ||
        PdfTable_SetCellSpan(table, spec->row, spec->col, spec->rowspan, spec->colspan) != 0 ||
        PdfTable_SetCellContentCallback(table, spec->row, spec->col, spec->content_callback) != 0 ||
        PdfTable_SetCellContentStyleCallback(table, spec->row, spec->col,
                                             spec->content_style_callback) != 0 ||
        PdfTable_SetCellCanvasCallback(table, spec->row, spec->col, spec->canvas_callback) != 0) {
      PdfTable_Destroy(table);
      return -1;
    }
  }
  // Runs after the theme and the specs, so it can override both.
  if (setup != nullptr) setup(table);
  const int result = PdfTable_Stroke(doc, page, table, x, y, width, height);
  PdfTable_Destroy(table);
  return result;
}

// Runs clockwise from just above the bottom-left corner and ends where it began. The radius should
// not exceed half the shorter side, or the straight parts would run backwards.
void PdfTable_RoundedRectPath(HPDF_Page page, float x, float y, float width, float height,
                              float radius) {
  HPDF_Page_MoveTo(page, x, y + radius);
  HPDF_Page_LineTo(page, x, y + height - radius);
  // CurveTo2 takes the current point as its first control point; the second is the rectangle's
  // sharp corner, which pulls the curve outwards.
  HPDF_Page_CurveTo2(page, x, y + height, x + radius, y + height);
  HPDF_Page_LineTo(page, x + width - radius, y + height);
  HPDF_Page_CurveTo2(page, x + width, y + height, x + width, y + height - radius);
  HPDF_Page_LineTo(page, x + width, y + radius);
  HPDF_Page_CurveTo2(page, x + width, y, x + width - radius, y);
  HPDF_Page_LineTo(page, x + radius, y);
  HPDF_Page_CurveTo2(page, x, y, x, y + radius);
}

}  // namespace fm
