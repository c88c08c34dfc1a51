// What to advise when the indicator could not be opened for lack of
// permission, as fits this machine's way of giving access to USB devices.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

namespace fm {

enum class OpenDeniedAdvice {
  kInstallUdevRule,  // Linux: the program's udev rule is missing
  kUdevRulePresent,  // Linux: the rule is there: plug in again at the seat, or join plugdev
  kOtherProgram,     // Windows: another program holds the indicator; unplug and plug in again
};

OpenDeniedAdvice AdviceWhenOpenDenied();

}  // namespace fm
