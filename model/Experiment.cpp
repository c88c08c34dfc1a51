// The measurement record.
#include "model/Experiment.h"

#include <cstring>

namespace fm {

TExperiment::TExperiment(const device_config_t* source) {
  if (source != nullptr) config = *source;
}

void TExperiment::copy_counters(const device_counters_t& block) {
  static_assert(sizeof(counters) == sizeof(block));
  std::memcpy(counters, &block, sizeof(counters));
}

std::uint32_t TExperiment::first_time() const { return points.empty() ? 0 : points.front().time; }

std::uint32_t TExperiment::last_time() const { return points.empty() ? 0 : points.back().time; }

}  // namespace fm
