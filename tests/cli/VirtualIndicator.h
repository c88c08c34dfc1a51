// A real indicator for the commands whose report must be signed: a simulated
// indicator's report never is, so these reach the built-in scenario's
// indicator through the real HID backend, under scripts/with-virtual-indicator.
// Where the machine cannot make its namespaces the script ends with status 77
// and the test is skipped.
#pragma once

#include <string>

namespace fm::test {

// The status with-virtual-indicator ends with where it cannot run.
inline constexpr int kNoVirtualIndicator = 77;

// The shell words that run what follows them with the built-in scenario's
// indicator plugged in ("… builtin -- COMMAND").
inline std::string WithVirtualIndicator() {
  return "FROSTMARK_BUILD_DIR='" FROSTMARK_BUILD_DIR "' '" FROSTMARK_WITH_VIRTUAL_INDICATOR
         "' builtin -- ";
}

}  // namespace fm::test
