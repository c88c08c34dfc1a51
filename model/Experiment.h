// TExperiment: the measurement record of one run, built from the device's
// configuration and counter blocks and its first and last reading times.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Blocks.h"

namespace fm {

struct point_t {
  std::uint32_t time;   // Unix seconds
  std::uint32_t value;  // not used by this program
};
static_assert(sizeof(point_t) == 8);

// last - first modulo 2^32: the time between two readings of the indicator's
// 32-bit clock, also when it wrapped between them.
constexpr std::uint32_t ElapsedSeconds(std::uint32_t first, std::uint32_t last) {
  return last - first;
}

class TExperiment {
 public:
  // Copies *source when given; without one the configuration reads as zeros.
  explicit TExperiment(const device_config_t* source);

  // All eight records, byte for byte.
  void copy_counters(const device_counters_t& block);

  // The time of the first / last point, 0 when there is none.
  std::uint32_t first_time() const;
  std::uint32_t last_time() const;
  // Seconds from the first to the last point, the difference of the two 32-bit
  // times taken modulo 2^32: right across a wrap of the indicator's 32-bit clock.
  std::uint32_t elapsed_seconds() const { return ElapsedSeconds(first_time(), last_time()); }

  zone_counter_t counters[kMaxZones]{};
  std::vector<point_t> points;
  device_config_t config{};
};

}  // namespace fm
