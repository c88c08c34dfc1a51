// The page follows the report's layout (header, dashed rule, zone table,
// captions with two label/value blocks) and adds the badge kinds, an underline
// and plain lines, so every primitive shows up once.
#include "PreviewPage.h"

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Resources.h"
#include "report/ZoneTable.h"

namespace fm::test {

namespace {

HPDF_Image LoadLogo(HPDF_Doc doc) {
  const TResourceStream resource("LOGO", "BITMAP");
  const TBitmap picture = TBitmap::FromBmp(resource.Memory(), resource.Size());
  std::vector<unsigned char> rgb;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor colour = picture.Pixel(x, y);
      for (int shift : {0, 8, 16}) rgb.push_back(static_cast<unsigned char>(colour >> shift));
    }
  }
  return HPDF_LoadRawImageFromMem(doc, rgb.data(), HPDF_UINT(picture.Width()),
                                  HPDF_UINT(picture.Height()), HPDF_CS_DEVICE_RGB, 8);
}

}  // namespace

void DrawPreviewPage(TpdfReport& report) {
  const std::string dash = "\x97";
  report.logo = LoadLogo(report.doc);
  report.contacts = {"Frostmark Instruments", "12 Cold Lane", "Tromso", "+47 000 00 000",
                     "support@frostmark.example"};
  report.identity = {"Hardware version: ", "3.1",    "Serial number: ", "ab1c",
                     "Report number: ",    "ab1c-07"};
  report.zone_header = {"No",          "Configuration", "Status",
                        "Temperature", "Counter type",  "Allowed time"};
  report.zone_rows = {"1",  "above +45.0 degC",   "Cumulative", "1.00 hrs.",  "OK",
                      "2",  "above +30.0 degC",   "Cumulative", "10.00 hrs.", "OK",
                      "3",  "above +20.0 degC",   "Cumulative", "20.00 hrs.", "1.50 hrs.",
                      "4",  "above  +8.0 degC",   "Cumulative", "48.00 hrs.", "OK",
                      "*5", " +2.0 to +8.0 degC", dash,         dash,         "NORMAL ZONE",
                      "6",  "below  +2.0 degC",   "Resettable", "Unlimited",  "OK",
                      "7",  "below  -0.5 degC",   "Resettable", "1.00 hrs.",  "OK",
                      "8",  "below -20.0 degC",   "Resettable", "0.00 hrs.",  "OK"};
  report.general_info = {"General information", "Time zone: ",      "UTC+01:00",
                         "First reading: ",     "15.12.2025 08:00", "Last reading: ",
                         "15.12.2025 12:00"};
  report.settings = {"Measurement settings", "Start delay: ", "Not set",
                     "Logging rate: ", "10 min."};

  HPDF_Font regular = HPDF_GetFont(report.doc, report.regular_font, "CP1251");
  HPDF_Font bold = HPDF_GetFont(report.doc, report.bold_font, "CP1251");
  HPDF_Page page = HPDF_AddPage(report.doc);
  report.pages.push_back(page);
  HPDF_Page_SetFontAndSize(page, regular, 10);
  const float W = HPDF_Page_GetWidth(page) * 25.4f / 72;

  DrawLogo(&report, 10, 10, 20);
  HPDF_Page_SetTextLeading(page, 11.3386f);
  report.PutLines(W / 6, 14, report.contacts, TA_LEFT, 0);
  report.PutLabelValues(5 * W / 6, 14, report.identity, bold, 10, 0);
  HPDF_Page_GSave(page);
  HPDF_Page_SetFontAndSize(page, bold, 10);
  report.PutText(5 * W / 6, 30, "Indicator: ", TA_RIGHT, false);
  HPDF_Page_SetFontAndSize(page, bold, 12);
  report.PutBadge(5 * W / 6, 30, "VIOLATION", 1, 2);
  HPDF_Page_GRestore(page);
  DrawDashedRule(&report, 10, 35);

  HPDF_Page_GSave(page);
  SetLeadingFromFontBox(&report);
  float y = DrawZoneTable(&report, 10, 40);
  HPDF_Page_GRestore(page);

  y += 10;
  std::vector<std::string> general = report.general_info;
  std::vector<std::string> settings = report.settings;
  DrawSectionCaptions(&report, 10, y, {general.front(), settings.front()});
  general.erase(general.begin());
  settings.erase(settings.begin());
  report.PutLabelValues(W / 4, y + 4, general, bold, 10, 0);
  report.PutLabelValues(3 * W / 4, y + 4, settings, bold, 10, 0);

  // Below the report's own content: the other badge kinds, alignment and lines.
  y += 30;
  const char* kinds[] = {"OK", "VIOLATION", "White", "Grey", "Black"};
  for (int kind = 0; kind <= 4; ++kind)
    report.PutBadge(20 + 38 * float(kind), y, kinds[kind], kind, 2);
  report.PutBadge(20, y + 10, "never shown", 9, 2);
  y += 15;
  report.DrawLine(W / 2, y - 4, W / 2, y + 14, 0.3f);
  report.PutText(W / 2, y, "Ends at the line", TA_RIGHT, true);
  report.PutText(W / 2, y + 5, "Centred " + dash + " on the line", TA_CENTER, false);
  report.PutText(W / 2, y + 10, "Starts at the line", TA_LEFT, true);
  report.DrawLine(10, y + 18, W - 10, y + 18, 2);
}

}  // namespace fm::test
