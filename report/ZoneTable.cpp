// The zone table: five columns, the first 5 % wide; bold headings on the
// title colours, italic sub-headings on the header colours, a regular 8 pt
// body. Rows are as high as the engine makes them without labels (1.5 x 10 pt);
// wrapped lines inside a cell follow the page's text leading.
#include "report/ZoneTable.h"

#include "pdf/Units.h"
#include "table/PdfTable.h"

namespace fm {

float DrawZoneTable(TpdfReport* report, float margin, float top) {
  const std::vector<std::string>& header = report->zone_header;
  const std::vector<std::string>& texts = report->zone_rows;
  // A missing heading is an empty cell rather than a read past the list.
  auto heading = [&](std::size_t i) { return i < header.size() ? header[i].c_str() : nullptr; };
  const unsigned body_rows = static_cast<unsigned>(texts.size() / 5);
  const unsigned rows = body_rows + 2;

  PdfTableTheme* theme = PdfTable_CreateDefaultTheme();
  if (theme == nullptr) return top;
  const PdfTextStyle content = *theme->content_style;
  const PdfTextStyle title = *theme->title_style;
  const PdfTextStyle sub = *theme->header_style;
  PdfTable_SetAnchorTopLeft(1);

  PdfTable* table = PdfTable_Create(rows, 5, nullptr);
  // The engine sets a style's face before each cell's own: its default
  // (Courier, a base font never drawn with) would stand in the page's fonts.
  // Every cell names its face, so the page's regular one takes its place.
  for (PdfTextStyle* style :
       {theme->content_style, theme->label_style, theme->header_style, theme->title_style})
    style->font = report->regular_font;
  PdfTable_ApplyTheme(table, theme);
  PdfTable_UseLabelGridStyle(table, 0);
  PdfTable_UseLabels(table, 0);
  PdfTable_SetColumnWidth(table, 0, 5);

  auto cell = [&](unsigned row, unsigned col, const char* text, const char* font, float size,
                  const PdfTextStyle& colours) {
    PdfTable_SetCell(table, row, col, nullptr, text);
    PdfTable_SetCellStyle(table, row, col, font, size, colours.colour.r, colours.colour.g,
                          colours.colour.b, colours.background.r, colours.background.g,
                          colours.background.b);
  };
  cell(0, 0, heading(0), report->bold_font, content.size, title);
  PdfTable_SetCellSpan(table, 0, 0, 2, 1);
  cell(0, 1, heading(1), report->bold_font, content.size, title);
  PdfTable_SetCellSpan(table, 0, 1, 1, 3);
  cell(0, 4, heading(2), report->bold_font, content.size, title);
  PdfTable_SetCellSpan(table, 0, 4, 2, 1);
  for (unsigned col = 1; col <= 3; ++col) {
    cell(1, col, heading(col + 2), report->italic_font, content.size, sub);
  }
  for (unsigned row = 2; row < rows; ++row) {
    for (unsigned col = 0; col < 5; ++col) {
      cell(row, col, texts[std::size_t(row - 2) * 5 + col].c_str(), report->regular_font, 8,
           content);
    }
  }
  PdfTable_DestroyTheme(theme);

  HPDF_Page page = report->CurrentPage();
  const double width = HPDF_Page_GetWidth(page) - 2 * MmToPt(margin);
  PdfTable_Stroke(report->doc, page, table, static_cast<float>(MmToPt(margin)),
                  static_cast<float>(MmToPt(top)), static_cast<float>(width), 0);
  float height = 0;
  PdfTable_GetLastAutoHeight(&height);
  PdfTable_Destroy(table);
  return static_cast<float>(top + PtToMm(height));
}

}  // namespace fm
