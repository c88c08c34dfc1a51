// The measurement record.
#include "model/Experiment.h"

#include <algorithm>

namespace fm {

TExperiment::TExperiment(const device_config_t* source) {
  if (source != nullptr) config = *source;
}

void TExperiment::copy_counters(const device_counters_t& block) {
  // Nothing checks the size of counters, which must hold at least as many records as block.zones.
  std::copy(std::begin(block.zones), std::end(block.zones), counters);
}

// Goes by position, not by smallest time, so points must stay in reading order.
std::uint32_t TExperiment::first_time() const { return points.empty() ? 0 : points.front().time; }

std::uint32_t TExperiment::last_time() const { return points.empty() ? 0 : points.back().time; }

}  // namespace fm
