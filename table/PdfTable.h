// The table engine: grids of cells drawn on a libharu page, with spans, column
// widths in percent, a title box, a header row, corner labels, per-table and
// per-cell styles, and callbacks that supply texts, styles and extra drawing.
// A procedural library of plain heap records: every operation takes the table
// first and returns 0, or -1 with the process-wide error record set (read and
// cleared by PdfTable_GetLastError). Lengths are PDF points, positions libharu's
// page coordinates (origin bottom-left) unless the top-left anchor is on; font
// names are looked up with the "CP1251" encoder. Not for use from two threads.
#pragma once

#include <hpdf.h>

namespace fm {

struct PdfTextStyle {
  const char* font;  // libharu font name, referenced (not copied)
  float size;
  HPDF_RGBColor colour;
  HPDF_RGBColor background;
  int align;  // 0 left, 1 centre, 2 right; only the title honours it
};

struct PdfGridStyle {
  float width;
  HPDF_RGBColor colour;
};

struct PdfTable;

// A text for (row, col) replacing the stored one for this drawing, or null.
using PdfTableTextCallback = const char* (*)(void* tag, unsigned row, unsigned col);
// Receives a copy of the table's content style; non-zero means: use it as changed.
using PdfTableStyleCallback = int (*)(void* tag, unsigned row, unsigned col, PdfTextStyle* style);
// Extra drawing in the cell's box (x, y its bottom-left corner, page points).
using PdfTableCanvasCallback = void (*)(HPDF_Doc doc, HPDF_Page page, void* tag, unsigned row,
                                        unsigned col, float x, float y, float width, float height);
// Last configuration of a table made by PdfTable_StrokeFromData.
using PdfTableSetupCallback = void (*)(PdfTable* table);

struct PdfTableCell {
  char* label;    // own copy or null
  char* content;  // own copy or null
  unsigned colspan;
  unsigned rowspan;
  // Computed by the layout of the last stroke.
  float height, width;
  float delta_x, delta_y;  // from the grid's left and bottom edges
  PdfTableTextCallback content_callback;
  PdfTableStyleCallback content_style_callback;
  PdfTableCanvasCallback canvas_callback;
  PdfTextStyle style;    // own content style when font is not null; align unused
  PdfTableCell* parent;  // the anchor of the span covering this cell, or null
};

struct PdfTable {
  HPDF_Doc doc;  // of the last stroke
  HPDF_Page page;
  unsigned cols;
  unsigned rows;
  float posx, posy;  // grid's left and bottom edges, set by the stroke
  float height, width;
  void* tag;
  char* title;  // own copy or null
  PdfTextStyle title_style;
  PdfTextStyle header_style;
  int use_header_row;
  PdfTextStyle label_style;
  int use_labels;
  int use_label_grid_style;
  PdfTableTextCallback label_callback;
  PdfTextStyle content_style;
  PdfTableTextCallback content_callback;
  PdfTableStyleCallback content_style_callback;
  PdfTableCanvasCallback canvas_callback;
  PdfTableCell* cells;  // rows * cols, row-major
  PdfGridStyle outer_grid;
  PdfGridStyle inner_grid;
  float* col_widths;  // percent of the width; 0 takes a share of the rest
};

// Six optional styles (null: leave the table's own) and three flags.
struct PdfTableTheme {
  PdfTextStyle* content_style;
  PdfTextStyle* label_style;
  PdfTextStyle* header_style;
  PdfTextStyle* title_style;
  PdfGridStyle* inner_grid;
  PdfGridStyle* outer_grid;
  int use_labels;
  int use_label_grid_style;
  int use_header_row;
};

// One entry of PdfTable_StrokeFromData's description; the list ends with an
// entry whose rowspan and colspan are both 0.
struct PdfTableCellSpec {
  unsigned row, col, rowspan, colspan;
  const char* label;
  PdfTableTextCallback content_callback;
  PdfTableStyleCallback content_style_callback;
  PdfTableCanvasCallback canvas_callback;
};

// Error codes; PdfTable_GetLastError hands out their messages.
enum PdfTableError : int {
  PDFTABLE_OK = 0,
  PDFTABLE_ERR_SPANNED = -1,
  PDFTABLE_ERR_OUTSIDE = -2,
  PDFTABLE_ERR_NULL_TABLE = -3,
  PDFTABLE_ERR_ENCODING = -4,
  PDFTABLE_ERR_MEMORY = -5,
  PDFTABLE_ERR_INVALID_HANDLE = -6,
  PDFTABLE_ERR_SPAN_OUTSIDE = -7,
  PDFTABLE_ERR_LINE_STYLE = -8,
  PDFTABLE_ERR_THEME = -9,
  PDFTABLE_ERR_NO_AUTO_HEIGHT = -10,
  PDFTABLE_ERR_UNKNOWN = -11,
  PDFTABLE_ERR_WIDTH_OVER = -12,
  PDFTABLE_ERR_WIDTH_SMALL = -13,
};

// A table of rows x cols empty cells with the default theme, or null (-5; -2
// for 0 rows or columns). With a title (copied) the table gets a title box.
PdfTable* PdfTable_Create(unsigned rows, unsigned cols, const char* title);
int PdfTable_Destroy(PdfTable* table);

// The cell becomes 1 x 1 (a span it anchored is undone) with copies of label
// and content. Texts are set before spans. -2 outside, -1 on a covered cell.
int PdfTable_SetCell(PdfTable* table, unsigned row, unsigned col, const char* label,
                     const char* content);
// Makes the cell the anchor of a rowspan x colspan area, undoing its earlier
// span. -2 outside, -7 past the last row or column (or a span of 0), -1 covered.
int PdfTable_SetCellSpan(PdfTable* table, unsigned row, unsigned col, unsigned rowspan,
                         unsigned colspan);
int PdfTable_ClearSpans(PdfTable* table);
// percent from 0 to 100 (-12 otherwise); -2 for a column outside.
int PdfTable_SetColumnWidth(PdfTable* table, unsigned col, float percent);
// rows * cols texts, row-major; null entries give no text.
int PdfTable_SetLabels(PdfTable* table, const char* const* labels);
int PdfTable_SetContents(PdfTable* table, const char* const* contents);
int PdfTable_SetTitle(PdfTable* table, const char* title);

int PdfTable_SetTitleStyle(PdfTable* table, const char* font, float size, float r, float g, float b,
                           float bg_r, float bg_g, float bg_b);
int PdfTable_SetHeaderStyle(PdfTable* table, const char* font, float size, float r, float g,
                            float b, float bg_r, float bg_g, float bg_b);
int PdfTable_SetLabelStyle(PdfTable* table, const char* font, float size, float r, float g, float b,
                           float bg_r, float bg_g, float bg_b);
int PdfTable_SetContentStyle(PdfTable* table, const char* font, float size, float r, float g,
                             float b, float bg_r, float bg_g, float bg_b);
int PdfTable_SetTitleAlign(PdfTable* table, int align);
int PdfTable_SetHeaderAlign(PdfTable* table, int align);
int PdfTable_SetBackground(PdfTable* table, float r, float g, float b);
int PdfTable_UseHeaderRow(PdfTable* table, int on);
// Turns the labels and the label grid style both on or off.
int PdfTable_UseLabels(PdfTable* table, int on);
int PdfTable_UseLabelGridStyle(PdfTable* table, int on);
int PdfTable_SetInnerGrid(PdfTable* table, float width, float r, float g, float b);
int PdfTable_SetOuterGrid(PdfTable* table, float width, float r, float g, float b);
int PdfTable_SetTag(PdfTable* table, void* tag);

int PdfTable_SetLabelCallback(PdfTable* table, PdfTableTextCallback callback);
int PdfTable_SetContentCallback(PdfTable* table, PdfTableTextCallback callback);
int PdfTable_SetContentStyleCallback(PdfTable* table, PdfTableStyleCallback callback);
int PdfTable_SetCanvasCallback(PdfTable* table, PdfTableCanvasCallback callback);
// Per cell; -2 outside, -1 on a covered cell.
int PdfTable_SetCellContentCallback(PdfTable* table, unsigned row, unsigned col,
                                    PdfTableTextCallback callback);
int PdfTable_SetCellContentStyleCallback(PdfTable* table, unsigned row, unsigned col,
                                         PdfTableStyleCallback callback);
int PdfTable_SetCellCanvasCallback(PdfTable* table, unsigned row, unsigned col,
                                   PdfTableCanvasCallback callback);
// The cell's own content style (font referenced); covered cells accept one too.
int PdfTable_SetCellStyle(PdfTable* table, unsigned row, unsigned col, const char* font, float size,
                          float r, float g, float b, float bg_r, float bg_g, float bg_b);

// Sets dash pattern style 0 (solid) to 7 on the page of the table's last stroke;
// -8 for any other style.
int PdfTable_SetLineDash(PdfTable* table, int style);
// Process-wide: when on, PdfTable_Stroke's y is the distance from the page top
// down to the top of the table (title box included). Off at start.
void PdfTable_SetAnchorTopLeft(int on);

// A theme with the default styles, or null (-5).
PdfTableTheme* PdfTable_CreateDefaultTheme();
int PdfTable_DestroyTheme(PdfTableTheme* theme);
// Copies the flags and the styles the theme has into the table (the label and
// content styles without their align).
int PdfTable_ApplyTheme(PdfTable* table, PdfTableTheme* theme);

// Lays the table out and draws it: x the grid's left edge, y its bottom edge
// (or the top distance, see PdfTable_SetAnchorTopLeft), width the grid width,
// height <= 0 for the automatic height. -6 for a null doc, page or table;
// -12 or -13 from the column widths, before anything is drawn. Saves no
// graphics state: the last colours, line width and font stay on the page.
int PdfTable_Stroke(HPDF_Doc doc, HPDF_Page page, PdfTable* table, float x, float y, float width,
                    float height);
// Creates, configures (theme, specs, then setup), strokes and destroys a table.
int PdfTable_StrokeFromData(HPDF_Doc doc, HPDF_Page page, const char* title, unsigned rows,
                            unsigned cols, float x, float y, float width, float height,
                            const PdfTableCellSpec* specs, PdfTableSetupCallback setup,
                            PdfTableTheme* theme);
// The height the last stroke chose itself, title box included; -10 when the
// last stroke was given its height (or there was none).
int PdfTable_GetLastAutoHeight(float* out);
// The pending error's code, message and cell (row and column -1 when it
// concerns none), then the record is clear. With nothing pending: 0 and the
// message "Internal error. Unknown error code". A null message reads nothing.
int PdfTable_GetLastError(const char** message, int* row, int* col);
// The path (not painted) of a rectangle with quarter-curve corners of radius.
void PdfTable_RoundedRectPath(HPDF_Page page, float x, float y, float width, float height,
                              float radius);

}  // namespace fm
