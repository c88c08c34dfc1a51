// The report job: the indicator's three blocks in, a sealed one-page PDF report
// out, saved where the user chooses and opened in the user's viewer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/Blocks.h"
#include "pdf/Pdfreport.h"
#include "platform/Bitmap.h"
#include "platform/LocaleClock.h"
#include "platform/UserServices.h"
#include "platform/siLang.h"
#include "report/SaveReport.h"
#include "seal/ReportMarking.h"

namespace fm {

// What the report job works with besides the blocks, all on the window thread.
struct ReportEnvironment {
  const TsiLang& texts;       // the active language's texts
  const LocaleClock& locale;  // decimal separator, short dates, local time, now
  const TBitmap& logo;        // the vendor logo, drawn as raw RGB
  TSaveDialog& save_dialog;   // proposes the report number, returns the chosen path
  UserServices& user;         // the dialog, messages, the viewer
  bool simulated = false;     // the blocks come from a simulated indicator
  ReportTarget target = {};   // where the report goes: by default the dialog's answer
  // Texts drawn later with the page's regular face (a signature's appearance,
  // in Windows-1251): the page embeds their glyphs, drawing nothing more.
  std::vector<std::string> glyphs_for = {};
  std::optional<std::wstring> hid_serial = {};  // the indicator's HID serial number, if any
  std::string language = "en";                  // the texts' language code, for the data file
};

// The report document, composed and drawn, with its document information and
// the seal placeholder. Sets the violation state in info when a zone is in
// violation, and the dialog's FileName to the proposed file name (the report
// number made safe as a file name). A report of a simulated indicator carries
// "SIMULATED INDICATOR — NOT A MEASUREMENT" (IDS_75) across the page, over
// the text and the table's fill, kSimulatedSubject as its document's Subject and kSimulatedKey
// (true) in its document information. Every report carries its data file
// (record/ReportData.h: the blocks as they were read, before the zone
// evaluation set the violation state), embedded after the page so that the
// page and the seal's placeholder keep their bytes.
std::unique_ptr<TpdfReport> BuildReport(device_info_t& info, const device_config_t& config,
                                        const device_counters_t& counters,
                                        const ReportEnvironment& environment);

// How wide a Windows-1251 text is in points, set in the page's regular face at
// size: what a line drawn later with that face takes on the page.
double RegularFaceWidth(const std::string& cp1251, double size);

// BuildReport, then SaveSealedReport to environment.target.
SaveOutcome ComposeReport(device_info_t& info, const device_config_t& config,
                          const device_counters_t& counters, const ReportEnvironment& environment);

}  // namespace fm
