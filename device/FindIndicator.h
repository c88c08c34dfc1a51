// Which of the indicators on the bus a run works with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/HidBus.h"

namespace fm {

// The entry whose HID serial-number string, as UTF-8, is serial (a device
// without one counts as ""); without serial the first entry. Null when there is
// none such. The entry belongs to entries.
const HidDeviceEntry* FindIndicator(const std::vector<HidDeviceEntry>& entries,
                                    const std::optional<std::string>& serial);

}  // namespace fm
