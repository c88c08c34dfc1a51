// The settings of the report's save dialog, as the report job finds it, and of
// the dialog that picks reports to validate.
#pragma once

#include "platform/UserServices.h"
#include "platform/siLang.h"

namespace fm {

// No name yet (the report job proposes one), suffix pdf, a PDF filter.
TSaveDialog MakeReportSaveDialog();

// The dialog that asks for reports to validate: its title in the texts'
// language, the same PDF filter.
TOpenDialog MakeReportOpenDialog(const TsiLang& texts);

}  // namespace fm
