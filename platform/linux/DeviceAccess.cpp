// Linux: udev gives access to the indicator through the program's rule.
#include "platform/DeviceAccess.h"

#include "platform/linux/UdevRule.h"

namespace fm {

OpenDeniedAdvice AdviceWhenOpenDenied() {
  return UdevRuleInstalled() ? OpenDeniedAdvice::kUdevRulePresent
                             : OpenDeniedAdvice::kInstallUdevRule;
}

bool DeviceRefusesReadWrite(const std::string& /*path*/) { return false; }

}  // namespace fm
