// The zone model over the configuration and counter blocks.
#include "model/Blocks.h"

#include <algorithm>

namespace fm {

namespace {

// Reads zones out of the configuration and counter blocks and judges them against their
// allowances. One index test guards both lookups, so an index past the arrays gives zeros instead
// of a stray read. The violation check walks the entries in use through these lookups.
bool InUse(const device_config_t& config, int zone) {
  return zone >= 0 && zone < ZonesInUse(config);
}

}  // namespace

int ZonesInUse(const device_config_t& config) {
  // The explicit int lets the 8-bit count and the int limit be compared; a claimed 200 gives 8.
  return std::min<int>(config.zone_count, kMaxZones);
}

zone_config_t ZoneConfig(const device_config_t& config, int zone) {
  return InUse(config, zone) ? config.zones[zone] : zone_config_t{};
}

zone_counter_t ZoneCounter(const device_config_t& config,
                           std::span<const zone_counter_t, kMaxZones> counters, int zone) {
  return InUse(config, zone) ? counters[static_cast<std::size_t>(zone)] : zone_counter_t{};
}

bool IsLowerZone(const device_config_t& config, int zone) { return zone <= config.last_lower_zone; }

bool HasNormalZone(const device_config_t& config) {
  return config.last_lower_zone < ZonesInUse(config);
}

NormalRange NormalZoneRange(const device_config_t& config) {
  // Held as int so that k + 1 cannot wrap: 255 leads to 256, not in use, rather than to entry 0.
  const int k = config.last_lower_zone;
  return {ZoneConfig(config, k).limit, ZoneConfig(config, k + 1).limit};
}

std::uint16_t JudgedMinutes(const zone_config_t& zone, const zone_counter_t& counter) {
  return zone.counter_type == 0 ? counter.total_minutes : counter.longest_minutes;
}

bool ZoneInOrder(const zone_config_t& zone, const zone_counter_t& counter) {
  // kUnlimitedTime needs no special case: no 16-bit time can exceed 0xFFFF.
  return counter.excursions <= zone.allowed_excursions &&
         JudgedMinutes(zone, counter) <= zone.allowed_time;
}

bool AnyZoneInViolation(const device_config_t& config,
                        std::span<const zone_counter_t, kMaxZones> counters) {
  // With a zone count of 0 nothing is judged and the result is false.
  for (int z = 0; z < ZonesInUse(config); ++z) {
    if (!ZoneInOrder(ZoneConfig(config, z), ZoneCounter(config, counters, z))) return true;
  }
  return false;
}

bool WasStarted(const device_info_t& info) {
  // Both times 0: the indicator never recorded a start (its blocks as they
  // leave the factory), so there is no run to report.
  if (info.start_time == 0 && info.first_reading_time == 0) return false;
  return info.first_reading_time >= info.start_time;
}

}  // namespace fm
