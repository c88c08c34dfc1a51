// The report's save and open dialog settings.
#include "app/ReportSaveDialog.h"

#include "resources/TextKeys.h"

namespace fm {

namespace {
constexpr const char* kPdfFilter = "Adobe PDF (*.PDF)|*.PDF";
}  // namespace

TSaveDialog MakeReportSaveDialog() { return TSaveDialog{"", "pdf", kPdfFilter}; }

TOpenDialog MakeReportOpenDialog(const TsiLang& texts) {
  return {texts.GetTextOrDefault(kIdsValidateReport), kPdfFilter};
}

}  // namespace fm
