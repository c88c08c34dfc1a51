// The report's save dialog settings.
#include "app/ReportSaveDialog.h"

namespace fm {

TSaveDialog MakeReportSaveDialog() { return TSaveDialog{"", "pdf", "Adobe PDF (*.PDF)|*.PDF"}; }

}  // namespace fm
