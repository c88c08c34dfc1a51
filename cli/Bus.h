// The indicator bus the command line works on: the real one (hidapi) or the
// simulated indicator of a scenario.
#pragma once

#include <memory>
#include <string>

#include "device/HidBus.h"

namespace fm::cli {

// The simulated indicator of scenario ("builtin" or a scenario file) when it is
// not empty, else the real bus. Throws ScenarioError for a scenario that cannot
// be used.
std::unique_ptr<HidBus> OpenBus(const std::string& scenario);

}  // namespace fm::cli
