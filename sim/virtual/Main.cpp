// frostmark-virtual-indicator: the helper behind scripts/with-virtual-indicator.
// Inside the script's private mount namespace it writes the scenario's
// indicators into sysfs and /dev, prints "ready", and then plays them for the
// node shim until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "sim/Scenario.h"
#include "sim/virtual/NodeServer.h"
#include "sim/virtual/VirtualSysfs.h"

namespace {

constexpr int kUsage = 64;

const char* const kHelp =
    "Usage: frostmark-virtual-indicator --socket PATH [--sys DIR] [--dev DIR] [--traffic FILE]\n"
    "                                   SCENARIO\n"
    "Plugs the indicators of SCENARIO (a scenario file or \"builtin\") into DIR of --sys\n"
    "(default /sys) and --dev (default /dev) as the kernel would, prints \"ready\" and serves\n"
    "their nodes on the socket PATH until killed. --traffic FILE gets every report that\n"
    "went through. Run by scripts/with-virtual-indicator, not by hand: it writes where\n"
    "it is told to.\n";

int Usage(const std::string& message) {
  std::cerr << "frostmark-virtual-indicator: " << message << "\n" << kHelp;
  return kUsage;
}

int Listen(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int listening = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listening < 0 ||
      ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening, 16) != 0) {
    return -1;
  }
  return listening;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sys = "/sys";
  std::string dev = "/dev";
  std::string socket_path;
  std::optional<std::string> traffic_path;
  std::optional<std::string> scenario_name;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kHelp;
      return 0;
    }
    const bool takes_value =
        arg == "--sys" || arg == "--dev" || arg == "--socket" || arg == "--traffic";
    if (takes_value && i + 1 >= argc) return Usage(arg + " needs a value");
    if (arg == "--sys") {
      sys = argv[++i];
    } else if (arg == "--dev") {
      dev = argv[++i];
    } else if (arg == "--socket") {
      socket_path = argv[++i];
    } else if (arg == "--traffic") {
      traffic_path = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (scenario_name) {
      return Usage("one scenario only");
    } else {
      scenario_name = arg;
    }
  }
  if (!scenario_name) return Usage("no scenario");
  if (socket_path.empty()) return Usage("no --socket");

  try {
    fm::Scenario scenario = fm::LoadScenario(*scenario_name);
    std::ofstream traffic;
    if (traffic_path) traffic.open(*traffic_path, std::ios::app);
    fm::VirtualSysfs sysfs(sys, dev);
    fm::NodeServer server(std::move(scenario), sysfs, traffic_path ? &traffic : nullptr);
    const int listening = Listen(socket_path);
    if (listening < 0) {
      std::cerr << "frostmark-virtual-indicator: cannot listen on " << socket_path << ": "
                << std::strerror(errno) << "\n";
      return 1;
    }
    std::cout << "ready" << std::endl;
    server.Serve(listening);
    std::cerr << "frostmark-virtual-indicator: accepting failed: " << std::strerror(errno) << "\n";
    return 1;
  } catch (const fm::ScenarioError& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    return kUsage;
  } catch (const std::filesystem::filesystem_error& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    return 1;
  }
}
