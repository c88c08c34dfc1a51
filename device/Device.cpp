// The indicator's four commands over the transport's request protocol.
#include "device/Device.h"

#include "model/Defaults.h"

namespace fm {

static_assert(sizeof(device_config_t) <= sizeof(device_info_t) &&
              sizeof(device_counters_t) <= sizeof(device_info_t));

TDevice::TDevice(HidBus& hid, const HidDeviceEntry& entry, WindowThread* window)
    : config(default_config()),
      hid_serial(entry.serial_number),
      transport_(std::make_unique<TCommunication>(hid, hid_serial, window)) {
  transport_->Start();
}

TDevice::~TDevice() { transport_.reset(); }

bool TDevice::Exchange(std::uint8_t command, std::uint32_t reply_length) {
  TCommunication& t = *transport_;
  bool posted = false;
  if (t.ready_event.WaitFor(kExchangeWaitMs) == TWaitResult::wrSignaled) {
    t.ready_event.ResetEvent();
    request_[0] = command;
    t.tx_offset = 0;
    t.rx_offset = 0;
    t.buffer = request_.data();
    t.tx_length = 1;
    t.rx_length = reply_length;
    t.on_progress = nullptr;
    t.request_event.SetEvent();
    posted = true;
  }
  // Waited for even when nothing was posted, so that a device that never opened
  // fails after both waits. Without an idle signal the transport may still be
  // working on the request: its counters are not ours to read then.
  if (t.ready_event.WaitFor(kExchangeWaitMs) != TWaitResult::wrSignaled) return false;
  // The counters of an earlier request would say nothing about this one.
  return posted && t.tx_offset + t.rx_offset == t.tx_length + t.rx_length;
}

bool TDevice::SendPreamble() { return Exchange(kCommandPreamble, 0); }

bool TDevice::ReadInfo() {
  if (!Exchange(kCommandInfo, sizeof(device_info_t))) {
    info.reset();
    return false;
  }
  if (!info) info = std::make_unique<device_info_t>();
  *info = BlockFromBytes<device_info_t>(request_);
  return true;
}

bool TDevice::ReadConfig() {
  if (!Exchange(kCommandConfig, sizeof(device_config_t))) return false;
  config = BlockFromBytes<device_config_t>(std::span(request_).first<sizeof(device_config_t)>());
  return true;
}

bool TDevice::ReadCounters() {
  if (counters) return true;
  if (!Exchange(kCommandCounters, sizeof(device_counters_t))) return false;
  counters = std::make_unique<device_counters_t>(
      BlockFromBytes<device_counters_t>(std::span(request_).first<sizeof(device_counters_t)>()));
  return true;
}

ReadOutcome ReadIndicator(TDevice& device) {
  if (!device.SendPreamble() || !device.ReadInfo()) return ReadOutcome::kCommunicateError;
  if (!device.ReadConfig() || !device.ReadCounters()) return ReadOutcome::kDeviceError;
  return ReadOutcome::kComplete;
}

}  // namespace fm
