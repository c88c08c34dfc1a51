// The virtual indicator's server: plugs the scenario's devices into a
// VirtualSysfs, then serves the node shim's connections (NodeProtocol.h),
// each device played by the simulated indicator with the scenario's behaviour.
// A device that goes away (unplug_after_writes) is unplugged from sysfs and
// /dev, and its open nodes are hung up, as the kernel does.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "sim/virtual/VirtualSysfs.h"

namespace fm {

class NodeServer {
 public:
  // Plugs in every device of the scenario, numbered in its order. traffic, when
  // not null, gets one line per report that went through: the device number,
  // "out" or "in", and the 64 bytes in hex. Throws
  // std::filesystem::filesystem_error.
  NodeServer(Scenario scenario, VirtualSysfs& sysfs, std::ostream* traffic);

  // Serves the connections made to a listening SOCK_SEQPACKET socket, each on
  // a thread of its own. Returns only when accepting fails.
  void Serve(int listening);

 private:
  struct Node {
    std::unique_ptr<SimulatedBus> bus;  // a bus of this device alone
    bool plugged = true;
  };

  void Connection(int control);
  void Play(std::size_t n, HidDevice& device, int control, int data);
  void Log(std::size_t n, const char* direction, const std::uint8_t* report, std::size_t length);
  void LogLocked(std::size_t n, const char* direction, const std::uint8_t* report,
                 std::size_t length);
  void Unplug(std::size_t n);

  VirtualSysfs& sysfs_;
  std::ostream* const traffic_;
  std::mutex mutex_;  // guards nodes_[].plugged, the sysfs tree and traffic_
  std::vector<Node> nodes_;
};

}  // namespace fm
