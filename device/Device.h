// TDevice: the device object of one device job. It owns the transport to one
// indicator and the blocks read from it, and offers the indicator's commands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/Communication.h"
#include "device/HidBus.h"
#include "device/Protocol.h"
#include "model/Blocks.h"

namespace fm {

// Each wait for the transport is limited to this.
inline constexpr std::uint32_t kExchangeWaitMs = 2000;

class TDevice {
 public:
  // Starts the transport for the device of this enumeration entry. An entry
  // without a serial number opens the first indicator on the bus, which is the
  // entry's own device when the entry is the first of the enumeration. hid must
  // outlive the object; window (may be null) is where progress would be shown.
  TDevice(HidBus& hid, const HidDeviceEntry& entry, WindowThread* window = nullptr);
  // Ends and joins the transport first, so no reply can land in a freed
  // buffer; this may wait for a read in progress (up to 2 s).
  ~TDevice();

  TDevice(const TDevice&) = delete;
  TDevice& operator=(const TDevice&) = delete;

  // Each sends its command byte and, but for the preamble, receives the reply
  // block; true when the whole exchange happened in time. No retries.
  bool SendPreamble();
  bool ReadInfo();      // info on success, null on failure
  bool ReadConfig();    // config replaced on success, unchanged on failure
  bool ReadCounters();  // counters on success; true at once when already read

  // Why the transport could not open the device (kNone if it did or is still trying).
  HidOpenError open_error() const { return transport_->open_error(); }

  // The blocks, for the report job. The report job may mark info as violated.
  std::unique_ptr<device_info_t> info;
  device_config_t config;  // default_config() until ReadConfig succeeds
  std::unique_ptr<device_counters_t> counters;

  std::optional<std::wstring> hid_serial;  // the entry's serial number, if it had one

 private:
  // Posts one command and waits for its end; true when it completed. The reply
  // lands in request_.
  bool Exchange(std::uint8_t command, std::uint32_t reply_length);

  // The one buffer ever lent to the transport. It is only reused once the
  // transport is idle again and outlives it (transport_ is destroyed first).
  std::array<std::uint8_t, sizeof(device_info_t)> request_{};
  std::unique_ptr<TCommunication> transport_;
};

// How far reading an indicator got.
enum class ReadOutcome {
  kComplete,          // all four commands succeeded
  kCommunicateError,  // the preamble or the information block failed
  kDeviceError,       // the configuration or the counters failed
};

// Issues the preamble, then reads information, configuration and counters,
// stopping at the first failure.
ReadOutcome ReadIndicator(TDevice& device);

}  // namespace fm
