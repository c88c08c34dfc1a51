// The report page with sample texts and every primitive, to look at
// as a picture (frostmark-preview-page) and to check as a whole document.
#pragma once

#include "pdf/Pdfreport.h"

namespace fm::test {

// Loads the embedded logo into the report and draws one page on a new page.
void DrawPreviewPage(TpdfReport& report);

}  // namespace fm::test
