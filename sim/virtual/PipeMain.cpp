// frostmark-virtual-indicator.exe: the virtual indicator under wine, behind
// scripts/wine-with-virtual-indicator. Serves the scenario's indicators as
// named pipes (PipeServer), writes their description for the stand-in HID
// libraries, prints "ready", and ends when its standard input ends.
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ProgramStart.h"
#include "sim/Scenario.h"
#include "sim/virtual/HelperArguments.h"
#include "sim/virtual/PipeServer.h"

namespace {

const char* const kHelp =
    "Usage: frostmark-virtual-indicator.exe --description FILE [--traffic FILE] SCENARIO\n"
    "Serves the indicators of SCENARIO (a scenario file or \"builtin\") as named pipes,\n"
    "describes them in FILE for the stand-in cfgmgr32.dll and hid.dll, prints \"ready\"\n"
    "and serves until its standard input ends. --traffic FILE gets every report that\n"
    "went through. Run by scripts/wine-with-virtual-indicator.\n";

}  // namespace

int main(int argc, char** argv) {
  fm::LoadLibrariesFromSystemFolderOnly();
  fm::HelperArguments line;
  if (const auto status =
          fm::ReadHelperArguments(fm::ProgramArguments(argc, argv), {"--description", "--traffic"},
                                  {"--description"}, kHelp, line))
    return *status;
  const std::string description = *line.Value("--description");
  const std::optional<std::string> traffic_path = line.Value("--traffic");

  try {
    fm::Scenario scenario = fm::LoadScenario(line.scenario);
    std::ofstream traffic;
    if (traffic_path) {
      traffic.open(std::filesystem::u8path(*traffic_path), std::ios::app | std::ios::binary);
    }
    static fm::PipeServer server(std::move(scenario), std::to_wstring(::GetCurrentProcessId()),
                                 std::filesystem::u8path(description),
                                 traffic_path ? &traffic : nullptr);
    server.Start();
    std::cout << "ready" << std::endl;
    while (std::cin.get() != std::char_traits<char>::eof()) {
    }
    // The serving threads still run: the process ends under them.
    std::fflush(nullptr);
    ::ExitProcess(0);
  } catch (const fm::ScenarioError& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    return fm::kHelperUsage;
  } catch (const std::system_error& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    return 1;
  }
}
