// What to advise when the indicator could not be opened for lack of
// permission, as fits this machine's way of giving access to USB devices, and
// whether an open that hidapi reported as done gave reading and writing.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <string>

namespace fm {

enum class OpenDeniedAdvice {
  kInstallUdevRule,  // Linux: the program's udev rule is missing
  kUdevRulePresent,  // Linux: the rule is there: plug in again at the seat, or join plugdev
  kOtherProgram,     // Windows: another program holds the indicator; unplug and plug in again
};

OpenDeniedAdvice AdviceWhenOpenDenied();

// True when the system refuses to open the device at path (hidapi's path) for
// reading and writing, because another program holds it or the user may not.
// hidapi's Windows backend then opens it without either, as it does for
// keyboards, and reports success: every write would fail. Linux: false, as
// hidapi's hidraw open has no such retry and fails itself.
bool DeviceRefusesReadWrite(const std::string& path);

}  // namespace fm
