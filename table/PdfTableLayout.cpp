// The layout of a stroke: column widths from the percentages (the columns
// without one share the rest) and every cell's box, spans merged.
#include "table/TableInternal.h"

namespace fm::table_internal {

namespace {

// The shares are written back into the widths, and their float sum can come
// out a little over 100 (11 columns of 9.090909 do): the next stroke of the same
// table must not take that for too wide.
constexpr float kRoundingAllowance = 1e-3f;

}  // namespace

int LayOut(PdfTable* table) {
  const unsigned rows = table->rows;
  const unsigned cols = table->cols;
  float* widths = table->col_widths;

  float sum = 0;
  unsigned with_width = 0;
  for (unsigned c = 0; c < cols; ++c) {
    if (widths[c] > 0) {
      sum += widths[c];
      ++with_width;
    }
  }
  if (sum > 100 + kRoundingAllowance) return Fail(PDFTABLE_ERR_WIDTH_OVER);
  const float share =
      with_width < cols ? (100 - sum) / float(cols - with_width) : 100.0f / float(cols);
  if (share < 2) return Fail(PDFTABLE_ERR_WIDTH_SMALL);
  for (unsigned c = 0; c < cols; ++c) {
    if (widths[c] == 0) widths[c] = share;
  }

  const float row_height = table->height / float(rows);
  auto cell_at = [&](unsigned r, unsigned c) -> PdfTableCell& {
    return table->cells[std::size_t(r) * cols + c];
  };
  float delta_y = 0;
  for (unsigned r = rows; r-- > 0;) {
    float delta_x = 0;
    for (unsigned c = 0; c < cols; ++c) {
      PdfTableCell& cell = cell_at(r, c);
      cell.width = widths[c] / 100 * table->width;
      cell.height = row_height;
      cell.delta_x = delta_x;
      cell.delta_y = delta_y;
      delta_x += cell.width;
    }
    delta_y += row_height;
  }

  for (unsigned r = 0; r < rows; ++r) {
    for (unsigned c = 0; c < cols; ++c) {
      PdfTableCell& anchor = cell_at(r, c);
      if (anchor.rowspan > 1) {
        anchor.delta_y = cell_at(r + anchor.rowspan - 1, c).delta_y;
        anchor.height = float(anchor.rowspan) * row_height;
      }
      if (anchor.colspan > 1) {
        float width = 0;
        for (unsigned k = c; k < c + anchor.colspan; ++k) width += cell_at(r, k).width;
        anchor.width = width;
      }
    }
  }
  return 0;
}

}  // namespace fm::table_internal
