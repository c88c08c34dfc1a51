// The virtual indicator's server on Linux: plugs the scenario's devices into a
// VirtualSysfs, then serves the node shim's connections (NodeProtocol.h),
// each device played by VirtualIndicators. A device that goes away
// (unplug_after_writes) is unplugged from sysfs and /dev, and its open nodes
// are hung up, as the kernel does.
#pragma once

#include <cstddef>
#include <ostream>

#include "device/HidBus.h"
#include "sim/Scenario.h"
#include "sim/virtual/VirtualIndicators.h"
#include "sim/virtual/VirtualSysfs.h"

namespace fm {

class NodeServer {
 public:
  // Plugs in every device of the scenario, numbered in its order. traffic as
  // for VirtualIndicators. Throws std::filesystem::filesystem_error.
  NodeServer(Scenario scenario, VirtualSysfs& sysfs, std::ostream* traffic);

  // Serves the connections made to a listening SOCK_SEQPACKET socket, each on
  // a thread of its own. Returns only when accepting fails.
  void Serve(int listening);

 private:
  void Connection(int control);
  void Play(std::size_t n, HidDevice& device, int control, int data);

  VirtualSysfs& sysfs_;
  VirtualIndicators indicators_;  // unplugs from sysfs_ under its own lock
};

}  // namespace fm
