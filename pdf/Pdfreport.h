// TpdfReport: the report being composed. It owns the PDF document with the three
// embedded faces and its one page, carries the texts the composition collects
// for the drawing, and draws on the page in millimetres measured from the
// top-left corner (the primitives below).
#pragma once

#include <hpdf.h>

#include <ctime>
#include <string>
#include <vector>

namespace fm {

// Where x lies on a text: its start, its middle or its end. Any other value
// behaves as kLeft.
enum class TextAlign : int { kLeft = 0, kCenter = 1, kRight = 2 };

class TpdfReport {
 public:
  // The bytes of the regular, bold and italic TrueType faces; the document keeps
  // its own copy, so they may be released once this returns.
  TpdfReport(const unsigned char* regular, unsigned regular_size, const unsigned char* bold,
             unsigned bold_size, const unsigned char* italic, unsigned italic_size);
  ~TpdfReport();
  TpdfReport(const TpdfReport&) = delete;
  TpdfReport& operator=(const TpdfReport&) = delete;

  // The primitives draw on the current page, the last of pages; texts are
  // Windows-1251 bytes set in the page's current font, size and fill colour.
  // Positions are millimetres, line widths points.

  // A straight line in the page's current colour, dash and cap; the line width
  // stays set afterwards.
  void DrawLine(float x1, float y1, float x2, float y2, float width);
  // One line of text with its baseline at y; the underline is as thick as the
  // font asks for and lies that far below the baseline.
  void PutText(float x, float y, const std::string& text, TextAlign align, bool underline);
  // The lines one under the other, height / n apart, or one text leading apart
  // when height is 0.
  void PutLines(float x, float y, std::vector<std::string> lines, TextAlign align, float height);
  // Label/value rows meeting at x: labels in font (at the current size) ending at
  // x, values in the current font starting there. An odd count makes the first
  // line a heading in font at size, centred on x. The rows are spacing / rows
  // apart, or one text leading apart when spacing is 0.
  void PutLabelValues(float x, float y, std::vector<std::string> lines, HPDF_Font font, float size,
                      float spacing);
  // The text in a filled, framed box reaching pad beyond the text and its cap
  // height. kind 0 light green, 1 light red, 2 white, 3 light grey, 4 black with
  // white text; any other kind draws nothing.
  void PutBadge(float x, float y, const std::string& text, int kind, float pad);

  HPDF_Image logo = nullptr;
  std::vector<std::string> contacts;
  std::vector<std::string> identity;
  int badge_kind = 0;
  std::vector<std::string> zone_header;  // six texts
  std::vector<std::string> zone_rows;    // five per table row
  std::vector<std::string> general_info;
  std::vector<std::string> settings;
  std::vector<HPDF_Page> pages;
  HPDF_Doc doc = nullptr;
  // libharu's names of the three faces, owned by doc; null for a face that
  // could not be loaded.
  const char* regular_font = nullptr;
  const char* bold_font = nullptr;
  const char* italic_font = nullptr;

  // The page every primitive draws on: the last of pages, or null before the
  // first page is added (libharu then ignores the drawing calls).
  HPDF_Page CurrentPage() const { return pages.empty() ? nullptr : pages.back(); }
};

// Title, Producer and Keywords from the back of info (so a caller pushes
// Keywords, Producer, Title); elements beyond the third from the back are
// ignored. The creation date is the UTC time of now, without a zone designator.
void SetDocumentInfo(TpdfReport* report, std::vector<std::string> info,
                     std::time_t now = std::time(nullptr));

// A grey dashed rule 1 pt wide across the page, margin in from both edges.
void DrawDashedRule(TpdfReport* report, float margin, float y);
// The captions side by side in italic 12 pt, the page split into equal slots,
// each over a grey rule inset from its slot's edges.
void DrawSectionCaptions(TpdfReport* report, float inset, float y,
                         std::vector<std::string> captions);
// The logo as a square of size millimetres with its top-left corner at x, y.
void DrawLogo(TpdfReport* report, float x, float y, float size);
// Sets the text leading to the height of the current font's bounding box at the
// current size.
void SetLeadingFromFontBox(TpdfReport* report);

// The document as the PDF library writes it; empty when the library cannot
// write it (it refuses once any earlier call raised an error).
std::vector<unsigned char> SaveToMemory(HPDF_Doc doc);

}  // namespace fm
