// Result codes and their messages.
#include "app/ResultCode.h"

#include "device/Device.h"
#include "resources/TextKeys.h"

namespace fm {

std::int32_t ResultCodeOf(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::kCommunicateError:
      return kResultCommunicate;
    case ReadOutcome::kDeviceError:
      return kResultDeviceError;
    // A complete read leaves the switch and gets 0, the code without a message.
    case ReadOutcome::kComplete:
      break;
  }
  return kResultReport;
}

std::string ResultMessage(const TsiLang& texts, std::int32_t result_code) {
  // The codes index this list from 1.
  static constexpr const char* kKeys[] = {kIdsDeviceError,     kIdsCommunicateError,
                                          kIdsPlugInTheDevice, kIdsValidationPassed,
                                          kIdsReportInvalid,   kIdsNotStarted};
  // Guards the index below: 0 and the -1 of a refused or failed job give an empty text instead of
  // reading outside the list. Code 5, for example, takes kKeys[4], kIdsReportInvalid. A new code
  // needs its key at the matching place in the list and a higher limit here.
  if (result_code < 1 || result_code > 6) return {};
  return texts.GetTextOrDefault(kKeys[result_code - 1]);
}

std::string ResultMessage(const TsiLang& texts, std::int32_t result_code, bool open_denied,
                          bool hid_unavailable) {
  // Each flag counts only together with its own code, so at most one extra line is added:
  // open_denied with kResultNoDevice changes nothing.
  std::string message = ResultMessage(texts, result_code);
  if (open_denied && result_code == kResultCommunicate)
    message += "\n" + PermissionAdvice(texts, AdviceWhenOpenDenied());
  if (hid_unavailable && result_code == kResultNoDevice)
    message += "\n" + texts.GetTextOrDefault(kIdsHidUnavailable);
  return message;
}

std::string PermissionAdvice(const TsiLang& texts, OpenDeniedAdvice advice) {
  switch (advice) {
    case OpenDeniedAdvice::kInstallUdevRule:
      return texts.GetTextOrDefault(kIdsPermissionDenied);
    case OpenDeniedAdvice::kUdevRulePresent:
      return texts.GetTextOrDefault(kIdsPermissionRulePresent);
    // Shares the return after the switch, so a value without a case of its own still gets advice.
    case OpenDeniedAdvice::kOtherProgram:
      break;
  }
  return texts.GetTextOrDefault(kIdsPermissionOtherProgram);
}

}  // namespace fm
