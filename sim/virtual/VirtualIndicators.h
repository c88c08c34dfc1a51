// The indicators of a scenario as the virtual indicator plays them to programs
// that reach them through the system's own HID stack (hidraw on Linux, the
// stand-in HID libraries and named pipes under wine): each device its own
// simulated indicator, one traffic log for all of them, and a device that goes
// away unplugged once. The servers (NodeServer, PipeServer) only carry the
// reports between a program's handle and this.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/HidBus.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"

namespace fm {

// What the virtual indicators call themselves, as the USB strings of a real one.
inline constexpr const char* kVirtualManufacturer = "Frostmark";
inline constexpr const char* kVirtualProduct = "Frostmark-MU";

class VirtualIndicators {
 public:
  // Called once for a device that goes away, with the indicators' lock held:
  // it must not call back into this object.
  using Unplugged = std::function<void(std::size_t n)>;

  // traffic, when not null, gets one line per report that went through: the
  // device number, "out" or "in", and the bytes in hex.
  VirtualIndicators(Scenario scenario, std::ostream* traffic, Unplugged unplugged);

  std::size_t Count() const { return devices_.size(); }
  // The scenario's serial-number string of device n (none: the device has none).
  const std::optional<std::wstring>& SerialNumber(std::size_t n) const;
  // True when device n refuses to be opened (the scenario's open_fails).
  bool RefusesOpen(std::size_t n) const;
  bool Plugged(std::size_t n) const;

  // Opens device n for one handle of a program. Null when it went away or
  // refuses to open.
  HidDevice* Open(std::size_t n);
  void Close(std::size_t n, HidDevice* device);

  // One output report from the program: as SimulatedBus::Write, logged before
  // the reply it queues can be.
  int Write(std::size_t n, HidDevice& device, const std::uint8_t* report, std::size_t length);

  // Hands device n's input reports to deliver as they fall due, logging each,
  // until stop is set or the device goes away. Returns false when it went away
  // (it is unplugged by then).
  bool PlayReplies(std::size_t n, HidDevice& device, const std::atomic<bool>& stop,
                   const std::function<void(const std::uint8_t*, std::size_t)>& deliver);

 private:
  struct Device {
    std::optional<std::wstring> serial_number;
    bool open_fails = false;
    std::unique_ptr<SimulatedBus> bus;  // a bus of this device alone
    bool plugged = true;
  };

  void LogLocked(std::size_t n, const char* direction, const std::uint8_t* report,
                 std::size_t length);

  std::ostream* const traffic_;
  const Unplugged unplugged_;
  mutable std::mutex mutex_;  // guards devices_[].plugged and traffic_
  std::vector<Device> devices_;
};

}  // namespace fm
