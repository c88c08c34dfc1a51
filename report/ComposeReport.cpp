// The report job, in its order: texts, record, document and faces, logo, the
// text groups, document information, the page and its drawing, then saving.
#include "report/ComposeReport.h"

#include <algorithm>
#include <cmath>

#include "model/Experiment.h"
#include "platform/Resources.h"
#include "report/Encoding.h"
#include "report/Formatting.h"
#include "report/Sections.h"
#include "report/ZoneTable.h"
#include "resources/Version.h"
#include "seal/Seal.h"

namespace fm {
namespace {

constexpr double kMmPerPoint = 25.4 * 0.013888888888888889;
constexpr float kLeading4mm = 11.3386f;
constexpr float kBadgePad = 2;  // mm the badge's box reaches beyond its text

// "Frostmark-MU v.1.0.129": the program's file version.
std::string ProducerText() {
  return "Frostmark-MU v." + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
         "." + std::to_string(kVersionPatch);
}

std::vector<std::string> AllToCp1251(const std::vector<std::string>& texts) {
  std::vector<std::string> converted;
  converted.reserve(texts.size());
  for (const std::string& text : texts) converted.push_back(ToCp1251(text));
  return converted;
}

// The document with the three faces compiled into the program.
std::unique_ptr<TpdfReport> MakeDocument() {
  const TResourceStream regular("REGULAR_FONT", "TTFONTS");
  const TResourceStream bold("BOLD_FONT", "TTFONTS");
  const TResourceStream italic("ITALIC_FONT", "TTFONTS");
  return std::make_unique<TpdfReport>(regular.Memory(), static_cast<unsigned>(regular.Size()),
                                      bold.Memory(), static_cast<unsigned>(bold.Size()),
                                      italic.Memory(), static_cast<unsigned>(italic.Size()));
}

// The logo as raw RGB, three bytes a pixel, top row first.
HPDF_Image LoadLogo(HPDF_Doc doc, const TBitmap& picture) {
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

// The verdict's size: 12 pt, or smaller when the badge's box would reach past
// the right margin, room millimetres from the text's start; a box that passes
// the margin by less than its frame line (the English "VIOLATION") keeps 12 pt.
float BadgeSize(HPDF_Page page, HPDF_Font font, const std::string& text, float room) {
  constexpr float kSize = 12;
  constexpr double kFrameSlack = 0.25;  // mm
  HPDF_Page_SetFontAndSize(page, font, kSize);
  const double width = HPDF_Page_TextWidth(page, text.c_str()) * kMmPerPoint;
  const double fits = room - kBadgePad;
  if (width <= fits + kFrameSlack) return kSize;
  return static_cast<float>(kSize * fits / width);
}

// A light grey line of text from the lower left to the upper right corner,
// drawn first so that everything else lies on top of it.
void DrawMark(HPDF_Page page, HPDF_Font font, const std::string& mark) {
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
  HPDF_Page_SetGrayFill(page, 0.85f);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetTextMatrix(page, c, s, -s, c, x, y);
  HPDF_Page_ShowText(page, mark.c_str());
  HPDF_Page_EndText(page);
  HPDF_Page_GRestore(page);
}

// mark: a CP1251 line drawn across the page beneath the rest; empty for none.
void DrawPage(TpdfReport& report, const std::string& mark) {
  HPDF_Font regular = HPDF_GetFont(report.doc, report.regular_font, "CP1251");
  HPDF_Font bold = HPDF_GetFont(report.doc, report.bold_font, "CP1251");
  HPDF_Page page = HPDF_AddPage(report.doc);
  report.pages.push_back(page);
  if (!mark.empty()) DrawMark(page, bold, mark);
  HPDF_Page_SetFontAndSize(page, regular, 10);
  const auto W = static_cast<float>(HPDF_Page_GetWidth(page) * kMmPerPoint);

  // Header: logo, contacts on the left, identity and verdict on the right.
  float y = 10;
  DrawLogo(&report, 10, 10, 20);
  HPDF_Page_SetTextLeading(page, kLeading4mm);
  report.PutLines(W / 6, y + 4, report.contacts, TA_LEFT, 0);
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
  report.PutText(5 * W / 6 - kBadgePad, y + 4 * n, indicator, TA_RIGHT, false);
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
}

}  // namespace

std::unique_ptr<TpdfReport> BuildReport(device_info_t& info, const device_config_t& config,
                                        const device_counters_t& counters,
                                        const ReportEnvironment& environment) {
  const SectionContext context{environment.texts, environment.locale};

  // The measurement record of the run.
  device_config_t config_copy = config;
  auto experiment = std::make_unique<TExperiment>(&config_copy);
  experiment->copy_counters(counters);
  experiment->points.push_back(point_t{info.first_reading_time, 0});
  experiment->points.push_back(point_t{info.last_reading_time, 0});

  auto report = MakeDocument();
  report->logo = LoadLogo(report->doc, environment.logo);

  // The zone rows come before the identity and the general information: both
  // show the violation state the zone evaluation may set.
  report->contacts = AllToCp1251(ContactLines(context));
  report->zone_header = AllToCp1251(ZoneHeader(context));
  report->zone_rows = AllToCp1251(ZoneRows(context, *experiment, info));
  const Identity identity = IdentityLines(context, info);
  report->identity = AllToCp1251(identity.lines);
  report->badge_kind = identity.badge_kind;
  environment.save_dialog.FileName = SafeFileName(identity.report_number);
  report->general_info = AllToCp1251(GeneralInfo(context, *experiment, info));
  report->settings = AllToCp1251(MeasurementSettings(context, *experiment));
  experiment.reset();

  // The Title keeps the report number as read; Keywords holds the placeholder
  // that the seal replaces.
  SetDocumentInfo(report.get(), {seal_seed_hex(), ProducerText(), ToCp1251(identity.report_number)},
                  static_cast<std::time_t>(environment.locale.Now()));

  std::string mark;
  if (environment.simulated) {
    mark = ToCp1251(environment.texts.GetTextOrDefault("IDS_75"));
    // In ASCII: readers take document information as PDFDocEncoding, not CP1251.
    // Ahead of the first zero byte, like all of it, so the seal covers it.
    HPDF_SetInfoAttr(report->doc, HPDF_INFO_SUBJECT, kSimulatedSubject);
  }
  DrawPage(*report, mark);
  return report;
}

SaveOutcome ComposeReport(device_info_t& info, const device_config_t& config,
                          const device_counters_t& counters, const ReportEnvironment& environment) {
  return SaveSealedReport(BuildReport(info, config, counters, environment), environment.save_dialog,
                          environment.user, environment.texts);
}

}  // namespace fm
