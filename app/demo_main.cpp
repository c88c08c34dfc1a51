// frostmark-demo: the report utility wired to the built-in simulated indicator,
// to see the whole program work without hardware.
#include "app/GuiMain.h"
#include "sim/Scenario.h"
#include "sim/SimulatedIndicator.h"

int main(int argc, char** argv) {
  fm::SimulatedIndicator hid(fm::BuiltinScenario());
  return fm::RunGui(argc, argv, &hid);
}
