// The report's own page (report/ReportPage.h) from sample texts, and below it
// the badge kinds, an underline and plain lines, so every primitive shows up
// once.
#include "PreviewPage.h"

#include <string>

#include "pdf/Units.h"
#include "platform/Bitmap.h"
#include "platform/Resources.h"
#include "report/ReportPage.h"

namespace fm::test {

// Fills the report's fields with fixed sample texts, has DrawReportPage lay them out, then uses
// the height it returns to place further primitives beneath. The fields are plain ordered lists in
// which position gives the meaning, so an added or dropped entry shifts those after it.
// Coordinates from there on are millimetres from the page's left and top.
void DrawPreviewPage(TpdfReport& report) {
  // Texts are handed over as Windows-1251 bytes, where 0x97 is the em dash; a UTF-8 dash would be
  // three bytes.
  const std::string dash = "\x97";
  const TResourceStream logo("LOGO", "BITMAP");
  report.logo = LoadLogoImage(report.doc, TBitmap::FromBmp(logo.Memory(), logo.Size()));
  report.contacts = {"Frostmark Instruments", "12 Cold Lane", "Tromso", "+47 000 00 000",
                     "support@frostmark.example"};
  report.identity = {"Hardware version: ", "3.1",     "Serial number: ", "ab1c",
                     "Report number: ",    "ab1c-07", "Indicator: ",     "VIOLATION"};
  report.badge_kind = 1;
  // Six headings stand over five columns: Configuration spans Temperature, Counter type and
  // Allowed time, so Status comes third here but last in each row below.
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
  // Draws what the fields hold at this moment, so they must all be set before it.
  float y = DrawReportPage(report, {});

  // Below the report's own content: the other badge kinds, alignment and lines.
  const auto W = static_cast<float>(PtToMm(HPDF_Page_GetWidth(report.CurrentPage())));
  y += 30;
  const char* kinds[] = {"OK", "VIOLATION", "White", "Grey", "Black"};
  // Steps of 38 mm put the five badges at 20, 58, 96, 134 and 172 mm.
  for (int kind = 0; kind <= 4; ++kind)
    report.PutBadge(20 + 38 * float(kind), y, kinds[kind], kind, 2);
  // Kind 9 is outside the 0 to 4 used above; its caption would give it away on the page.
  report.PutBadge(20, y + 10, "never shown", 9, 2);
  y += 15;
  // A vertical guide through the page's middle, spanning the three texts that share its x, so a
  // wrong alignment is visible.
  report.DrawLine(W / 2, y - 4, W / 2, y + 14, 0.3f);
  report.PutText(W / 2, y, "Ends at the line", TextAlign::kRight, true);
  report.PutText(W / 2, y + 5, "Centred " + dash + " on the line", TextAlign::kCenter, false);
  report.PutText(W / 2, y + 10, "Starts at the line", TextAlign::kLeft, true);
  report.DrawLine(10, y + 18, W - 10, y + 18, 2);
}

}  // namespace fm::test
