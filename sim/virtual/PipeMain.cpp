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
#include "sim/virtual/PipeServer.h"

namespace {

constexpr int kUsage = 64;

const char* const kHelp =
    "Usage: frostmark-virtual-indicator.exe --description FILE [--traffic FILE] SCENARIO\n"
    "Serves the indicators of SCENARIO (a scenario file or \"builtin\") as named pipes,\n"
    "describes them in FILE for the stand-in cfgmgr32.dll and hid.dll, prints \"ready\"\n"
    "and serves until its standard input ends. --traffic FILE gets every report that\n"
    "went through. Run by scripts/wine-with-virtual-indicator.\n";

int Usage(const std::string& message) {
  std::cerr << "frostmark-virtual-indicator: " << message << "\n" << kHelp;
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  fm::LoadLibrariesFromSystemFolderOnly();
  const std::vector<std::string> args = fm::ProgramArguments(argc, argv);
  std::optional<std::string> description;
  std::optional<std::string> traffic_path;
  std::optional<std::string> scenario_name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kHelp;
      return 0;
    }
    const bool takes_value = arg == "--description" || arg == "--traffic";
    if (takes_value && i + 1 >= args.size()) return Usage(arg + " needs a value");
    if (arg == "--description") {
      description = args[++i];
    } else if (arg == "--traffic") {
      traffic_path = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (scenario_name) {
      return Usage("one scenario only");
    } else {
      scenario_name = arg;
    }
  }
  if (!scenario_name) return Usage("no scenario");
  if (!description) return Usage("no --description");

  try {
    fm::Scenario scenario = fm::LoadScenario(*scenario_name);
    std::ofstream traffic;
    if (traffic_path) {
      traffic.open(std::filesystem::u8path(*traffic_path), std::ios::app | std::ios::binary);
    }
    static fm::PipeServer server(std::move(scenario), std::to_wstring(::GetCurrentProcessId()),
                                 std::filesystem::u8path(*description),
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
    return kUsage;
  } catch (const std::system_error& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    return 1;
  }
}
