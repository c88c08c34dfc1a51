// Windows: every user may open a HID device; a refusal comes from another
// program that holds it.
#include "platform/DeviceAccess.h"

namespace fm {

OpenDeniedAdvice AdviceWhenOpenDenied() { return OpenDeniedAdvice::kOtherProgram; }

}  // namespace fm
