// The page layout of the report, in millimetres from the top-left corner.
#include "report/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pdf/Units.h"
#include "report/ZoneTable.h"

namespace fm {
namespace {

constexpr float kLeading4mm = 11.3386f;
constexpr float kBadgePad = 2;  // mm the badge's box reaches beyond its text

// The verdict's size: 12 pt, or smaller when the badge's box would reach past
// the right margin, room millimetres from the text's start; a box that passes
// the margin by less than its frame line (the English "VIOLATION") keeps 12 pt.
float BadgeSize(HPDF_Page page, HPDF_Font font, const std::string& text, float room) {
  constexpr float kSize = 12;
  constexpr double kFrameSlack = 0.25;  // mm
  HPDF_Page_SetFontAndSize(page, font, kSize);
  const double width = PtToMm(HPDF_Page_TextWidth(page, text.c_str()));
  const double fits = room - kBadgePad;
  if (width <= fits + kFrameSlack) return kSize;
  return static_cast<float>(kSize * fits / width);
}

// A light grey line of text from the lower left to the upper right corner,
// drawn last and multiplied onto the page: the table's white fill cannot hide
// it, and black text it crosses stays black.
void DrawMark(HPDF_Doc doc, HPDF_Page page, HPDF_Font font, const std::string& mark) {
  const float width = HPDF_Page_GetWidth(page);
  const float height = HPDF_Page_GetHeight(page);
  const float diagonal = std::hypot(width, height);
  HPDF_Page_GSave(page);
  HPDF_Page_SetFontAndSize(page, font, 40);
  const float size = 40 * std::min(1.0f, 0.8f * diagonal / HPDF_Page_TextWidth(page, mark.c_str()));
  HPDF_Page_SetFontAndSize(page, font, size);
  const float length = HPDF_Page_TextWidth(page, mark.c_str());
  const float c = width / diagonal, s = height / diagonal;
  // The line's middle, a third of the type size below its baseline, at the page's middle.
  const float x = width / 2 - c * length / 2 + s * size / 3;
  const float y = height / 2 - s * length / 2 - c * size / 3;
  HPDF_ExtGState multiply = HPDF_CreateExtGState(doc);
  if (multiply != nullptr && HPDF_ExtGState_SetBlendMode(multiply, HPDF_BM_MULTIPLY) == HPDF_OK)
    HPDF_Page_SetExtGState(page, multiply);
  HPDF_Page_SetGrayFill(page, 0.85f);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetTextMatrix(page, c, s, -s, c, x, y);
  HPDF_Page_ShowText(page, mark.c_str());
  HPDF_Page_EndText(page);
  HPDF_Page_GRestore(page);
}

}  // namespace

HPDF_Image LoadLogoImage(HPDF_Doc doc, const TBitmap& picture) {
  const int w = picture.Width();
  const int h = picture.Height();
  std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const TColor colour = picture.Pixel(x, y);
      unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(colour);
      p[1] = static_cast<unsigned char>(colour >> 8);
      p[2] = static_cast<unsigned char>(colour >> 16);
    }
  }
  return HPDF_LoadRawImageFromMem(doc, rgb.data(), static_cast<HPDF_UINT>(w),
                                  static_cast<HPDF_UINT>(h), HPDF_CS_DEVICE_RGB, 8);
}

float DrawReportPage(TpdfReport& report, const std::string& mark) {
  HPDF_Font regular = HPDF_GetFont(report.doc, report.regular_font, "CP1251");
  HPDF_Font bold = HPDF_GetFont(report.doc, report.bold_font, "CP1251");
  HPDF_Page page = HPDF_AddPage(report.doc);
  report.pages.push_back(page);
  HPDF_Page_SetFontAndSize(page, regular, 10);
  const auto W = static_cast<float>(PtToMm(HPDF_Page_GetWidth(page)));

  // Header: logo, contacts on the left, identity and verdict on the right.
  float y = 10;
  DrawLogo(&report, 10, 10, 20);
  HPDF_Page_SetTextLeading(page, kLeading4mm);
  report.PutLines(W / 6, y + 4, report.contacts, TextAlign::kLeft, 0);
  const auto n = static_cast<float>(report.contacts.size());
  const std::string verdict = report.identity.back();
  report.identity.pop_back();
  const std::string indicator = report.identity.back();
  report.identity.pop_back();
  report.PutLabelValues(5 * W / 6, y + 4, report.identity, bold, HPDF_Page_GetCurrentFontSize(page),
                        0);
  // The label ends where the badge's box begins, so that the box does not
  // cover its colon.
  HPDF_Page_GSave(page);
  HPDF_Page_SetFontAndSize(page, bold, 10);
  report.PutText(5 * W / 6 - kBadgePad, y + 4 * n, indicator, TextAlign::kRight, false);
  HPDF_Page_SetFontAndSize(page, bold, BadgeSize(page, bold, verdict, W - 10 - 5 * W / 6));
  report.PutBadge(5 * W / 6, y + 4 * n, verdict, report.badge_kind, kBadgePad);
  HPDF_Page_GRestore(page);

  y = 10 + 20;
  DrawDashedRule(&report, 10, y + 5);

  // The zone table, its rows spaced by the regular face's box.
  y = y + 10;
  HPDF_Page_GSave(page);
  SetLeadingFromFontBox(&report);
  y = DrawZoneTable(&report, 10, y);
  HPDF_Page_GRestore(page);

  // General information and measurement settings side by side.
  y = y + 10;
  std::vector<std::string> captions = {report.general_info.front(), report.settings.front()};
  report.general_info.erase(report.general_info.begin());
  report.settings.erase(report.settings.begin());
  DrawSectionCaptions(&report, 10, y, captions);
  const float size = HPDF_Page_GetCurrentFontSize(page);
  report.PutLabelValues(W / 4, y + 4, report.general_info, bold, size, 0);
  report.PutLabelValues(W / 4 + W / 2, y + 4, report.settings, bold, size, 0);
  if (!mark.empty()) DrawMark(report.doc, page, bold, mark);
  return y;
}

}  // namespace fm
