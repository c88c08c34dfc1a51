// The device job of the worker: find the indicator, read its blocks, hand the
// report job to the window thread or keep the blocks for a dump.
#include <memory>
#include <vector>

#include "app/Worker.h"
#include "device/Device.h"
#include "device/FindIndicator.h"
#include "device/HidBus.h"

namespace fm {

void TWorker::DeviceJob() {
  if (env_.hid == nullptr) {
    outcome.result_code = kResultNoDevice;
    return;
  }
  struct Session {
    HidBus& hid;
    bool started;
    explicit Session(HidBus& bus) : hid(bus), started(hid.Init() == 0) {}
    ~Session() { hid.Exit(); }
  } session(*env_.hid);
  // Without the HID service nothing can be found (hid_enumerate would start it
  // again and fail the same way); the message says why.
  hid_unavailable_ = !session.started;
  HidBus& hid = session.hid;
  const std::vector<HidDeviceEntry> entries =
      hid.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  const HidDeviceEntry* const entry = FindIndicator(entries, env_.request.indicator_serial);
  if (entry == nullptr) {
    outcome.result_code = kResultNoDevice;
    return;
  }
  // device_ points at the object only while it exists, also when the report
  // job throws.
  struct Forget {
    TDevice*& device;
    ~Forget() { device = nullptr; }
  } forget{device_};
  const auto owned = std::make_unique<TDevice>(hid, *entry, &env_.window);
  device_ = owned.get();
  outcome.result_code = ResultCodeOf(ReadIndicator(*owned));
  open_denied_ = owned->open_error() == HidOpenError::kPermissionDenied;
  if (outcome.result_code != kResultReport) return;
  if (env_.request.kind == JobRequest::Kind::kDump) {
    // A dump shows an indicator that was never started too.
    outcome.indicator =
        IndicatorBlocks{*owned->info, owned->config, *owned->counters, owned->hid_serial};
  } else if (!WasStarted(*owned->info)) {
    outcome.result_code = kResultNotStarted;
  } else {
    Synchronize([this] { ComposeReport(); });
  }
  // Leaving this function destroys the device object and so ends its transport,
  // before the result message is shown.
}

}  // namespace fm
