// The virtual indicators' devices and their traffic log.
#include "sim/virtual/VirtualIndicators.h"

#include <array>

#include "device/Protocol.h"
#include "platform/Hex.h"

namespace fm {

namespace {

// How often a reply loop looks whether its handle was closed.
constexpr int kReplyPollMs = 50;

}  // namespace

VirtualIndicators::VirtualIndicators(Scenario scenario, std::ostream* traffic, Unplugged unplugged)
    : traffic_(traffic), unplugged_(std::move(unplugged)) {
  // The fields kept here are read before setup is moved into the bus. Each bus gets a scenario of
  // one device, so the IDs Open passes, the same for every device, can only reach device n.
  for (ScenarioDevice& setup : scenario.devices) {
    Device& device = devices_.emplace_back();
    device.serial_number = setup.serial_number;
    device.open_fails = setup.open_fails;
    device.bus = std::make_unique<SimulatedBus>(Scenario{{std::move(setup)}});
  }
}

// Takes no lock: the string never changes after construction, and PipeServer's Unplugged callback
// reads it while PlayReplies holds mutex_, so locking here would deadlock.
const std::optional<std::wstring>& VirtualIndicators::SerialNumber(std::size_t n) const {
  return devices_.at(n).serial_number;
}

bool VirtualIndicators::RefusesOpen(std::size_t n) const { return devices_.at(n).open_fails; }

bool VirtualIndicators::Plugged(std::size_t n) const {
  std::lock_guard lock(mutex_);
  return devices_.at(n).plugged;
}

HidDevice* VirtualIndicators::Open(std::size_t n) {
  std::lock_guard lock(mutex_);
  if (!devices_.at(n).plugged) return nullptr;
  return devices_[n].bus->Open(kIndicatorVendorId, kIndicatorProductId, nullptr, nullptr);
}

void VirtualIndicators::Close(std::size_t n, HidDevice* device) {
  devices_.at(n).bus->Close(device);
}

int VirtualIndicators::Write(std::size_t n, HidDevice& device, const std::uint8_t* report,
                             std::size_t length) {
  // Held over both the write and its log line: a reply may be queued at once, but PlayReplies
  // needs this lock to log it, so "out" comes before "in".
  std::lock_guard lock(mutex_);
  const int written = devices_.at(n).bus->Write(device, report, length);
  if (written > 0) LogLocked(n, "out", report, length);
  return written;
}

bool VirtualIndicators::PlayReplies(
    std::size_t n, HidDevice& device, const std::atomic<bool>& stop,
    const std::function<void(const std::uint8_t*, std::size_t)>& deliver) {
  SimulatedBus& bus = *devices_.at(n).bus;
  std::array<std::uint8_t, kReportSize> report{};
  while (!stop) {
    // Waits without the lock, so writes go on meanwhile; the timeout bounds how long a set stop
    // goes unnoticed.
    const int got = bus.ReadTimeout(device, report.data(), report.size(), kReplyPollMs);
    if (got < 0) {
      std::lock_guard lock(mutex_);
      // Each open handle of the device has its own loop and may get here; the flag lets only the
      // first report the unplugging.
      if (devices_[n].plugged) {
        devices_[n].plugged = false;
        unplugged_(n);
      }
      return false;
    }
    if (got > 0) {
      {
        std::lock_guard lock(mutex_);
        LogLocked(n, "in", report.data(), static_cast<std::size_t>(got));
      }
      // Called after the lock is released, because PipeServer's Deliver blocks until the pipe took
      // the report and would hold up every device's writes.
      deliver(report.data(), static_cast<std::size_t>(got));
    }
  }
  return true;
}

// The caller holds mutex_, which keeps lines from different threads whole.
void VirtualIndicators::LogLocked(std::size_t n, const char* direction, const std::uint8_t* report,
                                  std::size_t length) {
  if (traffic_ == nullptr) return;
  *traffic_ << n << ' ' << direction << ' ' << HexBytes({report, length}) << std::endl;
}

}  // namespace fm
