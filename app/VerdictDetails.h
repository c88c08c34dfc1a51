// The lines the verdict box shows below the verdict and the report's name: for
// a valid report its number and when it was made (from its document
// information) and its indicator with the indicator's verdict (from its data
// file), for an invalid one why, in the language of the messages.
#pragma once

#include <string>

#include "check/ReportInfo.h"
#include "platform/LocaleClock.h"
#include "platform/siLang.h"
#include "seal/Validate.h"

namespace fm {

// "Report No. 12ab-3\nMade 15.12.2026 14:31:43\nIndicator 12AB: OK" (the time
// in the user's zone; a line for each part the report has), or the reason's
// sentence.
std::string VerdictDetails(const TsiLang& texts, const LocaleClock& clock, ValidationReason reason,
                           const ReportInfo& info);

}  // namespace fm
