// The simulated indicator. All state sits behind one mutex: the worker
// enumerates while the transport thread talks, and tests read the traffic.
#include "sim/SimulatedBus.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace fm {

// Holds nothing but the device's index. Queued replies and the write count live in State, so two
// handles opened on one device share them, and they outlast a Close.
class SimulatedBus::Handle final : public HidDevice {
 public:
  explicit Handle(std::size_t device) : index(device) {}
  const std::size_t index;
};

SimulatedBus::SimulatedBus(Scenario scenario) {
  for (ScenarioDevice& setup : scenario.devices) {
    State& state = devices_.emplace_back();
    state.setup = std::move(setup);
    // An absent limit never equals 0, so only an explicit 0 starts the device as gone. It is still
    // enumerated and can be opened, but Write and ReadTimeout return -1.
    state.gone = state.setup.unplug_after_writes == 0u;
  }
}

// Each successful Open needs its Close before the bus goes away; the assert is checked only in
// builds without NDEBUG.
SimulatedBus::~SimulatedBus() { assert(open_devices_ == 0); }

int SimulatedBus::Init() { return 0; }

int SimulatedBus::Exit() { return 0; }

std::vector<HidDeviceEntry> SimulatedBus::Enumerate(std::uint16_t vendor_id,
                                                    std::uint16_t product_id) {
  std::lock_guard lock(mutex_);
  std::vector<HidDeviceEntry> entries;
  if (vendor_id != kIndicatorVendorId || product_id != kIndicatorProductId) return entries;
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    // Devices that refuse to open or are already gone are listed too, so callers meet the failure
    // later. Paths run "sim:0", "sim:1" and so on.
    entries.push_back(
        {"sim:" + std::to_string(i), vendor_id, product_id, devices_[i].setup.serial_number});
  }
  return entries;
}

HidDevice* SimulatedBus::Open(std::uint16_t vendor_id, std::uint16_t product_id,
                              const wchar_t* serial, HidOpenError* error) {
  std::lock_guard lock(mutex_);
  HidOpenError reason = HidOpenError::kNotFound;
  HidDevice* device = nullptr;
  if (vendor_id == kIndicatorVendorId && product_id == kIndicatorProductId) {
    for (std::size_t i = 0; i < devices_.size(); ++i) {
      const std::optional<std::wstring>& own = devices_[i].setup.serial_number;
      // A null serial matches the first device. A device without a serial string can only be
      // opened that way.
      if (serial != nullptr && (!own || *own != serial)) continue;
      if (devices_[i].setup.open_fails) {
        reason = HidOpenError::kPermissionDenied;
      } else {
        reason = HidOpenError::kNone;
        device = new Handle(i);
        ++open_devices_;
      }
      // Only the first match counts: if it refuses to open, a later device with the same serial is
      // not tried.
      break;
    }
  }
  if (error != nullptr) *error = reason;
  return device;
}

int SimulatedBus::SetNonblocking(HidDevice& /*device*/, int nonblock) {
  // Reads here always honour their time limit; only blocking mode is simulated.
  return nonblock == 0 ? 0 : -1;
}

int SimulatedBus::Write(HidDevice& device, const std::uint8_t* data, std::size_t length) {
  std::lock_guard lock(mutex_);
  // The cast is valid only for handles that came from this class's Open.
  const std::size_t index = static_cast<Handle&>(device).index;
  State& state = devices_[index];
  // The indicator takes only whole 64-byte output reports.
  if (state.gone || length != kReportSize) return -1;
  // Recorded only once accepted: a refused write neither shows in the traffic nor counts towards
  // unplugging.
  Report& report = traffic_.emplace_back(Report{index, true, {}});
  std::memcpy(report.bytes.data(), data, kReportSize);
  // data[1] is the payload length and data[2] the first payload byte, the command. A report with
  // an empty payload is recorded and counted but gets no reply.
  if (data[1] >= 1) QueueReply(state, data[2]);
  // Counts each accepted write, limit or not. With a limit of 3, the third write still succeeds,
  // but the reply it queued is dropped at once and later calls fail.
  if (state.setup.unplug_after_writes == ++state.writes) {
    state.gone = true;
    state.replies.clear();
  }
  // Wakes readers blocked in ReadTimeout, for a new reply as well as for the unplugging.
  changed_.notify_all();
  return static_cast<int>(kReportSize);
}

// The caller must hold mutex_. Splits the command's block into reports and appends them to the
// device's queue.
void SimulatedBus::QueueReply(State& state, std::uint8_t command) {
  if (state.setup.silent.contains(command)) return;
  const std::uint8_t* block = nullptr;
  std::size_t size = 0;
  switch (command) {
    case kCommandPreamble:
      return;  // the preamble has no reply
    case kCommandInfo:
      block = state.setup.info.data();
      size = state.setup.info.size();
      break;
    case kCommandConfig:
      block = state.setup.config.data();
      size = state.setup.config.size();
      break;
    case kCommandCounters:
      block = state.setup.counters.data();
      size = state.setup.counters.size();
      break;
    default:
      return;  // unknown commands get no answer
  }
  // The delay starts now only for an empty queue; otherwise the report at the front keeps its due
  // time and the new ones line up behind it.
  if (state.replies.empty()) {
    state.next_reply_at = Clock::now() + std::chrono::milliseconds(state.setup.reply_delay_ms);
  }
  // A 50-byte block with a reply_chunk of 20 gives three reports with lengths 20, 20 and 10. Each
  // is full size, its unused tail zero.
  for (std::size_t offset = 0; offset < size; offset += state.setup.reply_chunk) {
    const std::size_t n = std::min<std::size_t>(state.setup.reply_chunk, size - offset);
    std::array<std::uint8_t, kReportSize>& report = state.replies.emplace_back();
    report.fill(0);
    report[0] = kReportId;
    report[1] = static_cast<std::uint8_t>(n);
    std::memcpy(report.data() + 2, block + offset, n);
  }
}

// Returns the bytes copied, 0 when the time limit passed, or -1 once the device is gone. A limit
// of 0 polls, a negative one waits without end.
int SimulatedBus::ReadTimeout(HidDevice& device, std::uint8_t* data, std::size_t length,
                              int milliseconds) {
  std::unique_lock lock(mutex_);
  const std::size_t index = static_cast<Handle&>(device).index;
  State& state = devices_[index];
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Tested on each turn, so a reader asleep when the device is unplugged wakes to -1.
    if (state.gone) return -1;
    const auto now = Clock::now();
    // A reply is due when one is queued and its delay has passed.
    if (!state.replies.empty() && now >= state.next_reply_at) break;
    auto wake = state.replies.empty() ? Clock::time_point::max() : state.next_reply_at;
    if (milliseconds >= 0) {
      // Comes after the test for a due reply, so a reply that is ready wins even when the limit
      // has run out.
      if (now >= deadline) return 0;
      wake = std::min(wake, deadline);
    }
    // Holds only for an empty queue and no time limit, when nothing but a notification can end the
    // wait. Early wakes do no harm, as the loop tests everything again.
    if (wake == Clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, wake);
    }
  }
  Report& report = traffic_.emplace_back(Report{index, false, state.replies.front()});
  state.replies.pop_front();
  // The delay applies to each report: with 10 ms, a reply of three takes at least 30 ms.
  state.next_reply_at = Clock::now() + std::chrono::milliseconds(state.setup.reply_delay_ms);
  // A shorter buffer gets the start of the report; the rest is lost, though the traffic holds it
  // whole.
  const std::size_t n = std::min(length, kReportSize);
  std::memcpy(data, report.bytes.data(), n);
  return static_cast<int>(n);
}

void SimulatedBus::Close(HidDevice* device) {
  if (device == nullptr) return;
  std::lock_guard lock(mutex_);
  --open_devices_;
  delete device;
}

// Returns a copy, so the caller can go through it while other threads keep adding reports.
std::vector<SimulatedBus::Report> SimulatedBus::Traffic() const {
  std::lock_guard lock(mutex_);
  return traffic_;
}

int SimulatedBus::OpenDevices() const {
  std::lock_guard lock(mutex_);
  return open_devices_;
}

}  // namespace fm
