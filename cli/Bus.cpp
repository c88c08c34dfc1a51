// Choosing the bus once, at start.
#include "cli/Bus.h"

#include "device/HidapiBus.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"

namespace fm::cli {

std::unique_ptr<HidBus> OpenBus(const std::string& scenario) {
  if (scenario.empty()) return std::make_unique<HidapiBus>();
  return std::make_unique<SimulatedBus>(LoadScenario(scenario));
}

}  // namespace fm::cli
