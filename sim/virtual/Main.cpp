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
#include <vector>

#include "sim/Scenario.h"
#include "sim/virtual/HelperArguments.h"
#include "sim/virtual/NodeServer.h"
#include "sim/virtual/VirtualSysfs.h"

namespace {

// Sets up in a fixed order: arguments, scenario, traffic file, devices (plugged in by the
// NodeServer constructor), then the listening socket, and only then the ready line. From there
// Serve gives each connection its own thread and returns only when accepting fails, so even that
// way out is an error status.
const char* const kHelp =
    "Usage: frostmark-virtual-indicator --socket PATH [--sys DIR] [--dev DIR] [--traffic FILE]\n"
    "                                   SCENARIO\n"
    "Plugs the indicators of SCENARIO (a scenario file or \"builtin\") into DIR of --sys\n"
    "(default /sys) and --dev (default /dev) as the kernel would, prints \"ready\" and serves\n"
    "their nodes on the socket PATH until killed. --traffic FILE gets every report that\n"
    "went through. Run by scripts/with-virtual-indicator, not by hand: it writes where\n"
    "it is told to.\n";

int Listen(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= keeps room for the terminating zero, which the copy below takes along with its + 1.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // SOCK_SEQPACKET keeps packet boundaries, which the node protocol relies on: one packet is one
  // request or one answer.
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
  fm::HelperArguments line;
  if (const auto status = fm::ReadHelperArguments(std::vector<std::string>(argv + 1, argv + argc),
                                                  {"--sys", "--dev", "--socket", "--traffic"},
                                                  {"--socket"}, kHelp, line))
    return *status;
  const std::string sys = line.Value("--sys").value_or("/sys");
  const std::string dev = line.Value("--dev").value_or("/dev");
  // Needs no check for a missing value: --socket is in the required list above, so without it a
  // status was already returned.
  const std::string socket_path = *line.Value("--socket");
  const std::optional<std::string> traffic_path = line.Value("--traffic");

  try {
    fm::Scenario scenario = fm::LoadScenario(line.scenario);
    std::ofstream traffic;
    // Appending keeps the reports of earlier runs in the same file.
    if (traffic_path) traffic.open(*traffic_path, std::ios::app);
    fm::VirtualSysfs sysfs(sys, dev);
    // The server keeps a reference to sysfs, and its indicators are given the traffic stream, so
    // both are declared before it and destroyed after it.
    fm::NodeServer server(std::move(scenario), sysfs, traffic_path ? &traffic : nullptr);
    const int listening = Listen(socket_path);
    if (listening < 0) {
      std::cerr << "frostmark-virtual-indicator: cannot listen on " << socket_path << ": "
                << std::strerror(errno) << "\n";
      return 1;
    }
    // std::endl flushes, so a reader on a pipe gets the line at once. The socket already listens,
    // so a connection made now waits until Serve accepts it.
    std::cout << "ready" << std::endl;
    server.Serve(listening);
    std::cerr << "frostmark-virtual-indicator: accepting failed: " << std::strerror(errno) << "\n";
    return 1;
  } catch (const fm::ScenarioError& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    // A bad scenario ends with the usage status, 64; file system and socket failures end with 1.
    return fm::kHelperUsage;
  } catch (const std::filesystem::filesystem_error& error) {
    std::cerr << "frostmark-virtual-indicator: " << error.what() << "\n";
    return 1;
  }
}
