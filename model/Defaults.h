// The configuration a device object holds until the indicator's own is read.
#pragma once

#include "model/Blocks.h"

namespace fm {

// Seven zones, three of them lower, a normal range of +2.0 to +8.0 degrees,
// readings every minute, no start delay.
device_config_t default_config();

}  // namespace fm
