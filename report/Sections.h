// The texts of the report's sections, in UTF-8, built from the indicator's
// blocks and the measurement record: contacts, the zone table, the identity with
// its verdict, the general information and the measurement settings.
#pragma once

#include <string>
#include <vector>

#include "model/Blocks.h"
#include "model/Experiment.h"
#include "platform/LocaleClock.h"
#include "platform/siLang.h"

namespace fm {

// What every section builder reads: the text table in the active language and
// the user's locale and clock.
struct SectionContext {
  const TsiLang& texts;
  const LocaleClock& locale;
};

// The five vendor contact lines.
std::vector<std::string> ContactLines(const SectionContext& context);

// The six headings of the zone table: No, Configuration, Status, Temperature,
// Counter type, Allowed time.
std::vector<std::string> ZoneHeader(const SectionContext& context);

// Five cells per row (No, Temperature, Counter type, Allowed time, Status) from
// the highest zone entry down to entry 0, with the normal zone's row in its
// place. A zone in violation sets info.state to the violation state.
std::vector<std::string> ZoneRows(const SectionContext& context, const TExperiment& experiment,
                                  device_info_t& info);

// The identity of the indicator and its verdict.
struct Identity {
  std::vector<std::string> lines;  // label, value, ... ; the last pair is the indicator line
  int badge_kind = 0;              // 1 when the indicator is in violation, else 0
  std::string report_number;       // lower-case serial, "-", run number of two digits or more
};
Identity IdentityLines(const SectionContext& context, const device_info_t& info);

// Caption, then label/value pairs: time zone, first reading, violation (when the
// indicator is in violation), last reading, elapsed time.
std::vector<std::string> GeneralInfo(const SectionContext& context, const TExperiment& experiment,
                                     const device_info_t& info);

// Caption, then label/value pairs: start delay and logging rate.
std::vector<std::string> MeasurementSettings(const SectionContext& context,
                                             const TExperiment& experiment);

}  // namespace fm
