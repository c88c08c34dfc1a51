// The scenario of the simulated indicator: which indicators are plugged in, what
// their blocks hold and how each misbehaves. Read from a JSON scenario file or
// taken from the built-in demo indicator.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/Protocol.h"
#include "model/Blocks.h"

namespace fm {

struct ScenarioDevice {
  std::optional<std::wstring> serial_number = L"FM0001";  // none: the device has no string
  BlockBytes<device_info_t> info{};
  BlockBytes<device_config_t> config{};  // the default configuration
  BlockBytes<device_counters_t> counters{};
  bool open_fails = false;                           // listed, but cannot be opened
  std::set<std::uint8_t> silent;                     // commands it never answers
  std::uint32_t reply_chunk = kMaxPayload;           // payload bytes per input report, 1..62
  std::uint32_t reply_delay_ms = 0;                  // wait before each input report
  std::optional<std::uint64_t> unplug_after_writes;  // gone after this many output reports

  ScenarioDevice();
};

struct Scenario {
  std::vector<ScenarioDevice> devices;  // in enumeration order
};

// A scenario that cannot be used; the message names the offending key.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the JSON text of a scenario file. Throws ScenarioError.
Scenario ParseScenario(std::string_view json);

// The built-in demo indicator: a 30-day run on the default configuration with
// one zone in violation.
Scenario BuiltinScenario();

// "builtin", or the path of a scenario file. Throws ScenarioError, also when the
// file cannot be read.
Scenario LoadScenario(const std::string& name);

}  // namespace fm
