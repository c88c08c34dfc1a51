// The report job's surroundings as tests, benchmarks and fuzz targets set them
// up: the program's texts, a pinned locale and clock, the logo, the report's
// save dialog and scripted user services.
#pragma once

#include "app/LogoPicture.h"
#include "app/ReportSaveDialog.h"
#include "app/Texts.h"
#include "report/ComposeReport.h"
#include "support/FixedLocaleClock.h"
#include "support/ScriptedUserServices.h"

namespace fm::test {

struct ReportFixture {
  TsiLang texts{WorkerFrmTexts(), kEnglish};
  FixedLocaleClock locale;
  TBitmap logo = LoadLogoPicture();
  TSaveDialog save_dialog = MakeReportSaveDialog();
  ScriptedUserServices user;

  ReportEnvironment Environment() { return {texts, locale, logo, save_dialog, user}; }
};

}  // namespace fm::test
