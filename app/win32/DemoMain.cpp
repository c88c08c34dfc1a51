// frostmark-demo.exe: the report utility wired to the built-in simulated
// indicator, to see the whole program work without hardware.
#include "app/win32/Win32Startup.h"
#include "cmdline/GuiUsage.h"
#include "platform/ProgramStart.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"

int main() {
  fm::LoadLibrariesFromSystemFolderOnly();
  fm::SimulatedBus hid(fm::BuiltinScenario());
  return fm::RunWin32Gui(&hid, {"frostmark-demo", fm::DemoUsageText()});
}
