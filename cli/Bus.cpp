// Choosing the bus once, at start.
#include "cli/Bus.h"

#include "device/HidapiBackend.h"
#include "sim/Scenario.h"
#include "sim/SimulatedIndicator.h"

namespace fm::cli {

std::unique_ptr<HidApi> OpenBus(const std::string& scenario) {
  if (scenario.empty()) return std::make_unique<HidapiBackend>();
  return std::make_unique<SimulatedIndicator>(LoadScenario(scenario));
}

}  // namespace fm::cli
