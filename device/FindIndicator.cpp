// Choosing the indicator among those enumerated.
#include "device/FindIndicator.h"

#include "platform/TextConversion.h"

namespace fm {

const HidDeviceEntry* FindIndicator(const std::vector<HidDeviceEntry>& entries,
                                    const std::optional<std::string>& serial) {
  if (!serial) return entries.empty() ? nullptr : &entries.front();
  for (const HidDeviceEntry& entry : entries) {
    // SERIAL comes as UTF-8.
    if (WideToUtf8(entry.serial_number.value_or(L"")) == *serial) return &entry;
  }
  return nullptr;
}

}  // namespace fm
