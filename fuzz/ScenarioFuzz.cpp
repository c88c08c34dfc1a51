// Fuzz target: the scenario-file parser of the simulated indicator. Any text
// either gives a scenario that keeps the parser's promises or a ScenarioError;
// nothing else may escape, crash or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "sim/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fm::Scenario scenario;
  try {
    scenario = fm::ParseScenario(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const fm::ScenarioError&) {
    return 0;
  }
  for (const fm::ScenarioDevice& device : scenario.devices) {
    if (device.reply_chunk < 1 || device.reply_chunk > 62) {
      std::fprintf(stderr, "reply_chunk %u accepted\n", device.reply_chunk);
      std::abort();
    }
  }
  return 0;
}
