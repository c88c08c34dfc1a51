// TCommunication: the transport thread that owns the open connection to the
// indicator and moves byte strings to and from it in 64-byte HID reports. One
// requester at a time hands it a request through two manual-reset events and
// the request fields below.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/HidBus.h"
#include "device/Protocol.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace fm {

// Each read waits at most this long for one input report.
inline constexpr int kReadTimeoutMs = 2000;

class TCommunication final : public TThread {
 public:
  // Opens the indicator with this serial number (none: the first indicator on
  // the bus) once started. hid must outlive the object. on_progress runs on
  // window; without one it runs on the transport thread. The creator calls
  // Start().
  TCommunication(HidBus& hid, std::optional<std::wstring> hid_serial, WindowThread* window);
  // Asks the thread to end, wakes it and joins it, so the events and any lent
  // buffer are no longer touched once this returns. A read in progress is
  // waited for (up to kReadTimeoutMs). Must not run on the window thread while
  // on_progress may be waiting for it.
  ~TCommunication() override;

  // Signalled while the transport is idle and can take a request. Never
  // signalled when the device did not open.
  TEvent ready_event;
  // Signalled by the requester when a request is posted (and on destruction).
  TEvent request_event;

  // The request. The requester writes these only between taking ready_event
  // (and resetting it) and signalling request_event, and reads them only after
  // ready_event is signalled again; the events order the accesses.
  //
  // buffer is lent to the transport from posting until ready_event is
  // signalled again, also when the requester stopped waiting earlier: it must
  // stay valid and unused until then (or until the transport is destroyed).
  // Bytes are sent from its start and received into its start.
  std::function<void(TCommunication*)> on_progress;  // after each report; may be empty
  std::uint8_t* buffer = nullptr;
  std::uint32_t tx_length = 0;  // bytes to send; at least one report goes out
  std::uint32_t tx_offset = 0;  // bytes sent so far
  std::uint32_t rx_length = 0;  // bytes to receive, 0 for no reply
  std::uint32_t rx_offset = 0;  // bytes received so far

  // Why the device did not open (kNone before the attempt and after success).
  HidOpenError open_error() const { return open_error_.load(); }

 protected:
  void Execute() override;

 private:
  void Send(HidDevice& device);
  void Receive(HidDevice& device);
  void Progress();

  HidBus& hid_;
  const std::optional<std::wstring> hid_serial_;
  std::atomic<HidOpenError> open_error_{HidOpenError::kNone};
  std::array<std::uint8_t, kReportSize> report_{};
};

}  // namespace fm
