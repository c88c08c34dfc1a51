// frostmark-demo: the report utility wired to the built-in simulated indicator,
// to see the whole program work without hardware.
#include "app/gui/GuiStartup.h"
#include "cmdline/GuiUsage.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"

int main(int argc, char** argv) {
  fm::SimulatedBus hid(fm::BuiltinScenario());
  return fm::RunGui(argc, argv, &hid, {"frostmark-demo", fm::DemoUsageText()});
}
