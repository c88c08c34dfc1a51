// The settings of the report's save dialog, as the report job finds it.
#pragma once

#include "platform/UserServices.h"

namespace fm {

// No name yet (the report job proposes one), suffix pdf, a PDF filter.
TSaveDialog MakeReportSaveDialog();

}  // namespace fm
