// The report document and the millimetre drawing primitives.
#include "pdf/Pdfreport.h"

#include "pdf/TrueTypeCompat.h"
#include "pdf/Units.h"

namespace fm {

namespace {

constexpr HPDF_REAL kLightTone = 0.7490196f;  // 191/255, badge fills
constexpr HPDF_REAL kRuleGrey = 0.49803922f;  // 127/255, rules

HPDF_REAL Real(double value) { return static_cast<HPDF_REAL>(value); }

// A distance from the top edge in millimetres as libharu's y in points.
HPDF_REAL PageY(HPDF_Page page, double y_mm) {
  // libharu measures y upwards from the bottom edge, so the distance from the top is subtracted:
  // on a page 842 pt high, 25.4 mm is 72 pt and gives 770.
  return Real(HPDF_Page_GetHeight(page) - MmToPt(y_mm));
}

// The underline thickness of the page's current font and size, in points: a
// third of the descent (thousandths of the em, negative for usual faces).
double UnderlineThickness(HPDF_Page page) {
  // The negative third turns the usual negative descent into a positive width: at 12 pt, a descent
  // of -210 gives 12 * 70 * 0.001 = 0.84 pt.
  return HPDF_Page_GetCurrentFontSize(page) * (-1.0 / 3.0) *
         HPDF_Font_GetDescent(HPDF_Page_GetCurrentFont(page)) * 0.001;
}

}  // namespace

// No error handler is given to libharu, so a call that fails only leaves its error in the
// document, and SaveToMemory then returns nothing.
TpdfReport::TpdfReport(const unsigned char* regular, unsigned regular_size,
                       const unsigned char* bold, unsigned bold_size, const unsigned char* italic,
                       unsigned italic_size)
    : doc(HPDF_New(nullptr, nullptr)) {
  // Set before any page exists, because libharu applies the mode to pages as they are created.
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  regular_font = LoadTTFontFromMemory(doc, regular, regular_size, true);
  bold_font = LoadTTFontFromMemory(doc, bold, bold_size, true);
  italic_font = LoadTTFontFromMemory(doc, italic, italic_size, true);
}

// Frees the pages, fonts and images along with the document, so the handles and font names taken
// from this report end here too.
TpdfReport::~TpdfReport() { HPDF_Free(doc); }

void TpdfReport::DrawLine(float x1, float y1, float x2, float y2, float width) {
  HPDF_Page page = CurrentPage();
  HPDF_Page_SetLineWidth(page, width);
  HPDF_Page_MoveTo(page, Real(MmToPt(x1)), PageY(page, y1));
  HPDF_Page_LineTo(page, Real(MmToPt(x2)), PageY(page, y2));
  HPDF_Page_Stroke(page);
}

void TpdfReport::PutText(float x, float y, const std::string& text, TextAlign align,
                         bool underline) {
  HPDF_Page page = CurrentPage();
  // Measured in the font and size now set on the page, so both must be chosen before the call. A
  // text 25.4 mm wide centred on x = 100 starts at 87.3.
  const double width = PtToMm(HPDF_Page_TextWidth(page, text.c_str()));
  double left = x;
  if (align == TextAlign::kCenter) {
    left -= width / 2;
  } else if (align == TextAlign::kRight) {
    left -= width;
  }
  // BeginText resets the text position to the origin, which makes the move below an absolute one.
  // The text object has to be closed before the underline's path can begin.
  HPDF_Page_BeginText(page);
  HPDF_Page_MoveTextPos(page, Real(MmToPt(left)), PageY(page, y));
  HPDF_Page_ShowText(page, text.c_str());
  HPDF_Page_EndText(page);
  if (underline) {
    // DrawLine leaves its line width set and the cap changes here, so both are confined to a saved
    // state.
    HPDF_Page_GSave(page);
    HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
    // Points serve as the line width, while the same thickness in millimetres places the line
    // below the baseline.
    const double thickness = UnderlineThickness(page);
    const double below = PtToMm(thickness);
    DrawLine(Real(left), Real(y + below), Real(left + width), Real(y + below), Real(thickness));
    HPDF_Page_GRestore(page);
  }
}

void TpdfReport::PutLines(float x, float y, std::vector<std::string> lines, TextAlign align,
                          float height) {
  if (lines.empty()) return;
  // With height 12 and three lines the baselines are 4 mm apart, the last at y + 8. With height 0
  // the page's leading must already be set, as SetLeadingFromFontBox does.
  const double step = height != 0 ? height / static_cast<double>(lines.size())
                                  : PtToMm(HPDF_Page_GetTextLeading(CurrentPage()));
  double at = y;
  for (const std::string& line : lines) {
    PutText(x, Real(at), line, align, false);
    at += step;
  }
}

void TpdfReport::PutLabelValues(float x, float y, std::vector<std::string> lines, HPDF_Font font,
                                float size, float spacing) {
  if (lines.empty()) return;
  HPDF_Page page = CurrentPage();
  // A heading counts as a row of its own: five lines make three rows, four make two.
  const std::size_t rows = (lines.size() + 1) / 2;
  const double step =
      spacing != 0 ? spacing / static_cast<double>(rows) : PtToMm(HPDF_Page_GetTextLeading(page));
  double at = y;
  std::size_t next = 0;
  if (lines.size() % 2 == 1) {
    HPDF_Page_GSave(page);
    HPDF_Page_SetFontAndSize(page, font, size);
    PutText(x, Real(at), lines[0], TextAlign::kCenter, false);
    HPDF_Page_GRestore(page);
    at += step;
    next = 1;
  }
  // The heading, if there is one, has been taken, so the lines left pair up evenly and none is
  // dropped.
  for (; next + 1 < lines.size(); next += 2) {
    // The label's font lasts only until the restore, which brings back the caller's font for the
    // value beside it.
    HPDF_Page_GSave(page);
    HPDF_Page_SetFontAndSize(page, font, HPDF_Page_GetCurrentFontSize(page));
    PutText(x, Real(at), lines[next], TextAlign::kRight, false);
    HPDF_Page_GRestore(page);
    PutText(x, Real(at), lines[next + 1], TextAlign::kLeft, false);
    at += step;
  }
}

void TpdfReport::PutBadge(float x, float y, const std::string& text, int kind, float pad) {
  // Checked before the state is saved, so an unknown kind leaves the page untouched.
  if (kind < 0 || kind > 4) return;
  HPDF_Page page = CurrentPage();
  HPDF_Page_GSave(page);
  switch (kind) {
    case 0:
      HPDF_Page_SetRGBFill(page, kLightTone, 1, kLightTone);
      break;
    case 1:
      HPDF_Page_SetRGBFill(page, 1, kLightTone, kLightTone);
      break;
    case 2:
      HPDF_Page_SetGrayFill(page, 1);
      break;
    case 3:
      HPDF_Page_SetGrayFill(page, kLightTone);
      break;
    default:
      HPDF_Page_SetGrayFill(page, 0);
      break;
  }
  HPDF_Page_SetLineWidth(page, Real(UnderlineThickness(page)));
  const double cap = HPDF_Font_GetCapHeight(HPDF_Page_GetCurrentFont(page));
  const double size_mm = PtToMm(HPDF_Page_GetCurrentFontSize(page));
  const double text_width = HPDF_Page_TextWidth(page, text.c_str());
  // The rectangle starts at its lower left corner, pad below the baseline. With a cap height of
  // 700, 10 pt text and pad 1, it is 2.47 + 2 = 4.47 mm high.
  HPDF_Page_Rectangle(page, Real(MmToPt(x - pad)), PageY(page, y + pad),
                      Real(text_width + 2 * MmToPt(pad)),
                      Real(MmToPt(cap * size_mm * 0.001 + 2 * pad)));
  HPDF_Page_FillStroke(page);
  // Text is painted in the fill colour, which still holds the box's own, so it is changed before
  // the text is drawn.
  HPDF_Page_SetGrayFill(page, kind == 4 ? 1 : 0);
  PutText(x, y, text, TextAlign::kLeft, false);
  HPDF_Page_GRestore(page);
}

void SetDocumentInfo(TpdfReport* report, std::vector<std::string> info, std::time_t now) {
  for (HPDF_InfoType item : {HPDF_INFO_TITLE, HPDF_INFO_PRODUCER, HPDF_INFO_KEYWORDS}) {
    // A shorter list fills Title first, then Producer; the attributes left over stay unset.
    if (info.empty()) break;
    HPDF_SetInfoAttr(report->doc, item, info.back().c_str());
    info.pop_back();
  }
  const std::tm* utc = std::gmtime(&now);
  if (utc == nullptr) return;
  HPDF_Date date{};
  // std::tm counts years from 1900 and months from 0.
  date.year = utc->tm_year + 1900;
  date.month = utc->tm_mon + 1;
  date.day = utc->tm_mday;
  date.hour = utc->tm_hour;
  date.minutes = utc->tm_min;
  date.seconds = utc->tm_sec;
  date.ind = ' ';
  date.off_hour = 0;
  date.off_minutes = 0;
  HPDF_SetInfoDateAttr(report->doc, HPDF_INFO_CREATION_DATE, date);
}

void DrawDashedRule(TpdfReport* report, float margin, float y) {
  HPDF_Page page = report->CurrentPage();
  static const HPDF_UINT16 kDash[] = {3, 7};
  HPDF_Page_GSave(page);
  // Dashes of 3 pt with gaps of 7, starting 2 pt into the pattern, so the first dash has 1 pt left
  // before its round cap.
  HPDF_Page_SetDash(page, kDash, 2, 2);
  HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
  HPDF_Page_SetGrayStroke(page, kRuleGrey);
  const double page_width = PtToMm(HPDF_Page_GetWidth(page));
  report->DrawLine(margin, y, Real(page_width - margin), y, 1.0f);
  HPDF_Page_GRestore(page);
}

void DrawSectionCaptions(TpdfReport* report, float inset, float y,
                         std::vector<std::string> captions) {
  HPDF_Page page = report->CurrentPage();
  // Taken from the font in force before the captions' own; this thickness also
  // serves, as a number of millimetres, as the gap between caption and rule.
  const double thickness = UnderlineThickness(page);
  HPDF_Page_GSave(page);
  HPDF_Page_SetFontAndSize(page, HPDF_GetFont(report->doc, report->italic_font, "CP1251"), 12);
  HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
  HPDF_Page_SetGrayStroke(page, kRuleGrey);
  const double page_width = PtToMm(HPDF_Page_GetWidth(page));
  const double n = static_cast<double>(captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // On a page 210 mm wide, three captions get slots of 70 mm; the second slot's rule runs from
    // 70 + inset to 140 - inset. An empty list never reaches this division.
    const double offset = static_cast<double>(i) * page_width / n;
    report->PutText(Real(offset + inset), Real(y - thickness), captions[i], TextAlign::kLeft,
                    false);
    report->DrawLine(Real(offset + inset), y, Real(offset + page_width / n - inset), y,
                     Real(thickness));
  }
  HPDF_Page_GRestore(page);
}

void DrawLogo(TpdfReport* report, float x, float y, float size) {
  HPDF_Page page = report->CurrentPage();
  // libharu places an image by its lower left corner, hence y + size.
  HPDF_Page_DrawImage(page, report->logo, Real(MmToPt(x)), PageY(page, y + size),
                      Real(MmToPt(size)), Real(MmToPt(size)));
}

void SetLeadingFromFontBox(TpdfReport* report) {
  HPDF_Page page = report->CurrentPage();
  const HPDF_Box box = HPDF_Font_GetBBox(HPDF_Page_GetCurrentFont(page));
  // A box from -200 to 900 at 10 pt gives a leading of 11 pt. The font must be set first, and the
  // leading does not follow later font changes.
  HPDF_Page_SetTextLeading(
      page, Real((box.top - box.bottom) * 0.001 * HPDF_Page_GetCurrentFontSize(page)));
}

std::vector<unsigned char> SaveToMemory(HPDF_Doc doc) {
  if (HPDF_SaveToStream(doc) != HPDF_OK) return {};
  HPDF_UINT32 size = HPDF_GetStreamSize(doc);
  // Rewinds the stream so that reading starts at the first byte.
  HPDF_ResetStream(doc);
  std::vector<unsigned char> bytes(size);
  // size goes in as the room available and comes back as the bytes read; a short read counts as
  // failure, so no partial document is returned.
  if (HPDF_ReadFromStream(doc, bytes.data(), &size) != HPDF_OK || size != bytes.size()) return {};
  return bytes;
}

}  // namespace fm
