// The simulated indicator behind the HID seam: it enumerates and opens the
// devices of a scenario, takes their 64-byte output reports, answers the four
// commands with the scenario's blocks and plays each device's misbehaviour. It
// records every report that went through, for tests.
//
// Timing as the scenario says: the first input report of a reply is due
// reply_delay_ms after the command, each further one reply_delay_ms after the
// one before. A device unplugged by unplug_after_writes fails every write and
// read from then on (a reply still queued is lost), but stays listed and opens:
// a scenario unplugs devices only in the middle of their traffic.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "device/HidBus.h"
#include "device/Protocol.h"
#include "sim/Scenario.h"

namespace fm {

class SimulatedBus final : public HidBus {
 public:
  explicit SimulatedBus(Scenario scenario);
  // Every device Open returned must have been closed by now.
  ~SimulatedBus() override;
  bool IsSimulated() const override { return true; }

  int Init() override;
  int Exit() override;
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t vendor_id, std::uint16_t product_id) override;
  // A device whose scenario says open_fails gives null with kPermissionDenied,
  // the usual reason a listed indicator does not open.
  HidDevice* Open(std::uint16_t vendor_id, std::uint16_t product_id, const wchar_t* serial,
                  HidOpenError* error) override;
  int SetNonblocking(HidDevice& device, int nonblock) override;
  int Write(HidDevice& device, const std::uint8_t* data, std::size_t length) override;
  int ReadTimeout(HidDevice& device, std::uint8_t* data, std::size_t length,
                  int milliseconds) override;
  void Close(HidDevice* device) override;

  // One report that went through: written by the host or read by it.
  struct Report {
    std::size_t device;  // index in the scenario
    bool written;        // true: output report; false: input report
    std::array<std::uint8_t, kReportSize> bytes;
  };
  std::vector<Report> Traffic() const;
  // Devices opened and not yet closed.
  int OpenDevices() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct State {
    ScenarioDevice setup;
    std::uint64_t writes = 0;
    bool gone = false;
    std::deque<std::array<std::uint8_t, kReportSize>> replies;  // input reports not yet read
    Clock::time_point next_reply_at;
  };
  class Handle;

  void QueueReply(State& state, std::uint8_t command);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<State> devices_;
  std::vector<Report> traffic_;
  int open_devices_ = 0;
};

}  // namespace fm
