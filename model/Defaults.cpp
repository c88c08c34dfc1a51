// The factory configuration of the indicator.
#include "model/Defaults.h"

namespace fm {

device_config_t default_config() {
  device_config_t config{};
  config.reserved_0 = 0;
  config.zone_count = 7;
  config.last_lower_zone = 2;
  config.logging_interval = 1;
  config.reserved_52 = 5;
  config.reserved_53 = 128;
  config.start_delay = 0;
  // limit (1/256 degC), counter type (1 resettable), excursions, minutes
  config.zones[0] = {-5120, 1, 0, 0};               // below -20.0
  config.zones[1] = {-128, 1, 255, 60};             // below -0.5
  config.zones[2] = {512, 1, 255, kUnlimitedTime};  // below +2.0
  config.zones[3] = {2048, 0, 255, 2880};           // above +8.0
  config.zones[4] = {5120, 0, 255, 1200};           // above +20.0
  config.zones[5] = {7680, 0, 255, 600};            // above +30.0
  config.zones[6] = {11520, 0, 255, 60};            // above +45.0
  config.zones[7] = {14080, 0, 0, 0};               // +55.0, not in use
  return config;
}

}  // namespace fm
