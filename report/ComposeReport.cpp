// The report job, in its order: texts, record, document and faces, logo, the
// text groups, document information, the page and its drawing, then saving.
#include "report/ComposeReport.h"

#include "model/Experiment.h"
#include "pdf/EmbeddedFile.h"
#include "platform/Resources.h"
#include "record/ReportData.h"
#include "report/Encoding.h"
#include "report/Formatting.h"
#include "report/ReportPage.h"
#include "report/Sections.h"
#include "resources/TextKeys.h"
#include "resources/Version.h"
#include "seal/Seal.h"

namespace fm {
namespace {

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

// The data file: the record of the blocks as read, and what this report made of them.
void EmbedReportData(TpdfReport& report, const IndicatorBlocks& blocks, const ReportFacts& facts,
                     const LocaleClock& clock) {
  const std::string text = RecordText(ReportDataRecord(blocks, clock, facts));
  // A refused call leaves the document unsavable: the report fails as not composed.
  EmbedFile(report.doc, {std::string(kReportDataKey), facts.file_name_stem + ".json",
                         std::string(kReportDataDescription), std::string(kReportDataMime), text});
}

}  // namespace

std::unique_ptr<TpdfReport> BuildReport(device_info_t& info, const device_config_t& config,
                                        const device_counters_t& counters,
                                        const ReportEnvironment& environment) {
  const SectionContext context{environment.texts, environment.locale};
  // The blocks as read: the zone evaluation below may mark info as violated.
  const IndicatorBlocks blocks{info, config, counters, environment.hid_serial};

  // The measurement record of the run.
  device_config_t config_copy = config;
  auto experiment = std::make_unique<TExperiment>(&config_copy);
  experiment->copy_counters(counters);
  experiment->points.push_back(point_t{info.first_reading_time, 0});
  experiment->points.push_back(point_t{info.last_reading_time, 0});

  auto report = MakeDocument();
  report->logo = LoadLogoImage(report->doc, environment.logo);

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
    mark = ToCp1251(environment.texts.GetTextOrDefault(kIdsSimulatedMark));
    // In ASCII: readers take document information as PDFDocEncoding, not CP1251.
    // Ahead of the first zero byte, like all of it, so the seal covers it.
    HPDF_SetInfoAttr(report->doc, HPDF_INFO_SUBJECT, kSimulatedSubject);
    // The Subject is a reader's to show and an editor's to change; this entry
    // is nobody's but ours.
    if (report->doc->info != nullptr)
      HPDF_Dict_AddBoolean(report->doc->info, kSimulatedKey, HPDF_TRUE);
  }
  DrawReportPage(*report, mark);
  // Measuring a text marks its glyphs and widths as used, so the face's subset
  // holds them; the page itself stays as it is.
  HPDF_Font regular = HPDF_GetFont(report->doc, report->regular_font, "CP1251");
  for (const std::string& text : environment.glyphs_for)
    HPDF_Font_TextWidth(regular, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                        static_cast<HPDF_UINT>(text.size()));
  EmbedReportData(*report, blocks,
                  {identity.report_number, environment.save_dialog.FileName, environment.language,
                   environment.simulated},
                  environment.locale);
  return report;
}

double RegularFaceWidth(const std::string& cp1251, double size) {
  const std::unique_ptr<TpdfReport> document = MakeDocument();
  HPDF_Font regular = HPDF_GetFont(document->doc, document->regular_font, "CP1251");
  const HPDF_TextWidth width =
      HPDF_Font_TextWidth(regular, reinterpret_cast<const HPDF_BYTE*>(cp1251.data()),
                          static_cast<HPDF_UINT>(cp1251.size()));
  return width.width * size / 1000.0;
}

SaveOutcome ComposeReport(device_info_t& info, const device_config_t& config,
                          const device_counters_t& counters, const ReportEnvironment& environment) {
  return SaveSealedReport(BuildReport(info, config, counters, environment), environment.save_dialog,
                          environment.user, environment.texts, environment.target);
}

}  // namespace fm
