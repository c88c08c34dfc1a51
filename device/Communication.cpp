// The transport loop: idle, take a request, send it in reports, receive the
// reply, idle again.
#include "device/Communication.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fm {

TCommunication::TCommunication(HidBus& hid, std::optional<std::wstring> hid_serial,
                               WindowThread* window)
    : TThread(window), hid_(hid), hid_serial_(std::move(hid_serial)) {}

TCommunication::~TCommunication() {
  Terminate();
  request_event.SetEvent();
  WaitFor();
}

void TCommunication::Execute() {
  hid_.Init();
  HidOpenError error = HidOpenError::kFailed;
  const auto close = [this](HidDevice* device) { hid_.Close(device); };
  std::unique_ptr<HidDevice, decltype(close)> device(
      hid_.Open(kIndicatorVendorId, kIndicatorProductId,
                hid_serial_ ? hid_serial_->c_str() : nullptr, &error),
      close);
  open_error_.store(error);
  if (device) {
    hid_.SetNonblocking(*device, 0);
    while (!Terminated()) {
      ready_event.SetEvent();
      request_event.WaitFor(TEvent::kInfinite);
      request_event.ResetEvent();
      Send(*device);
      if (!Terminated() && rx_length != 0) Receive(*device);
    }
    device.reset();
  }
  hid_.Exit();
}

void TCommunication::Send(HidDevice& device) {
  // One report goes out even when there is nothing to send: its length byte is 0.
  while (!Terminated()) {
    const std::uint32_t n = std::min(tx_length - tx_offset, kMaxPayload);
    // A received report may have left another ID in byte 0.
    report_[0] = kReportId;
    report_[1] = static_cast<std::uint8_t>(n);
    std::memcpy(report_.data() + 2, buffer + tx_offset, n);
    if (hid_.Write(device, report_.data(), kReportSize) != static_cast<int>(kReportSize)) return;
    tx_offset += n;
    Progress();
    if (tx_offset == tx_length) return;
  }
}

void TCommunication::Receive(HidDevice& device) {
  // Only whole reports count; a short read, a time-out or an error ends receiving.
  while (hid_.ReadTimeout(device, report_.data(), kReportSize, kReadTimeoutMs) ==
         static_cast<int>(kReportSize)) {
    const std::uint32_t c =
        std::min({static_cast<std::uint32_t>(report_[1]), kMaxPayload, rx_length - rx_offset});
    std::memcpy(buffer + rx_offset, report_.data() + 2, c);
    rx_offset += c;
    Progress();
    if (rx_offset == rx_length || Terminated()) return;
  }
}

void TCommunication::Progress() {
  if (on_progress) Synchronize([this] { on_progress(this); });
}

}  // namespace fm
