// The verdict box's details.
#include "app/VerdictDetails.h"

#include <cstdio>

#include "platform/EscapeControl.h"
#include "report/Encoding.h"
#include "resources/TextKeys.h"

namespace fm {

std::string VerdictDetails(const TsiLang& texts, const LocaleClock& clock, ValidationReason reason,
                           const ReportInfo& info) {
  switch (reason) {
    case ValidationReason::kValid:
      break;
    case ValidationReason::kNotFound:
      return texts.GetTextOrDefault(kIdsReasonNotFound);
    case ValidationReason::kNotRegularFile:
      return texts.GetTextOrDefault(kIdsReasonNotRegularFile);
    case ValidationReason::kPermissionDenied:
      return texts.GetTextOrDefault(kIdsReasonPermissionDenied);
    case ValidationReason::kReadError:
      return texts.GetTextOrDefault(kIdsReasonReadError);
    case ValidationReason::kNoSeal:
      return texts.GetTextOrDefault(kIdsReasonNoSeal);
    case ValidationReason::kSealMismatch:
      return texts.GetTextOrDefault(kIdsReasonSealMismatch);
    case ValidationReason::kTooLarge:
      return texts.GetTextOrDefault(kIdsReasonTooLarge);
    case ValidationReason::kSpoolFailed:
      return texts.GetTextOrDefault(kIdsReasonSpoolFailed);
  }
  std::string lines;
  if (!info.number.empty()) {
    // The title holds the number as the page shows it, in Windows-1251.
    // Anyone can seal a file: its title may not add a line or drive the display.
    lines = Substitute(texts.GetTextOrDefault(kIdsVerdictNumber),
                       {EscapeControl(FromCp1251(info.number))});
  }
  if (info.created) {
    const LocalTime t = clock.ToLocal(*info.created);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    if (!lines.empty()) lines += '\n';
    lines += Substitute(texts.GetTextOrDefault(kIdsVerdictMade),
                        {clock.FormatShortDate(t) + " " + time});
  }
  if (info.data) {
    // The data file comes from outside like the title: each value is checked
    // for its type, the serial escaped.
    const nlohmann::ordered_json& data = *info.data;
    const auto at = data.find("info");
    const auto verdict = data.find("verdict");
    if (at != data.end() && at->is_object() && at->contains("serial") &&
        (*at)["serial"].is_string() && verdict != data.end() && verdict->is_string() &&
        (*verdict == "OK" || *verdict == "VIOLATION")) {
      if (!lines.empty()) lines += '\n';
      lines += Substitute(texts.GetTextOrDefault(kIdsVerdictIndicator),
                          {EscapeControl((*at)["serial"].get<std::string>()),
                           texts.GetTextOrDefault(*verdict == "OK" ? kIdsOk : kIdsViolation)});
    }
  }
  return lines;
}

}  // namespace fm
