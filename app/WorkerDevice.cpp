// The device job of the worker: find the indicator, read its blocks, hand the
// report job to the window thread.
#include <memory>
#include <vector>

#include "app/Worker.h"
#include "device/Device.h"
#include "device/FindIndicator.h"
#include "device/HidBus.h"

namespace fm {

void TWorker::DeviceJob() {
  if (env_.hid == nullptr) {
    result_code = kResultNoDevice;
    return;
  }
  struct Session {
    HidBus& hid;
    explicit Session(HidBus& bus) : hid(bus) { hid.Init(); }
    ~Session() { hid.Exit(); }
  } session(*env_.hid);
  HidBus& hid = session.hid;
  const std::vector<HidDeviceEntry> entries =
      hid.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  const HidDeviceEntry* const entry = FindIndicator(entries, env_.indicator_serial);
  if (entry == nullptr) {
    result_code = kResultNoDevice;
  } else {
    // device points at the object only while it exists, also when the report
    // job throws.
    struct Forget {
      TDevice*& device;
      ~Forget() { device = nullptr; }
    } forget{device};
    const auto owned = std::make_unique<TDevice>(hid, *entry, &env_.window);
    device = owned.get();
    result_code = ResultCodeOf(ReadIndicator(*owned));
    open_denied_ = owned->open_error() == HidOpenError::kPermissionDenied;
    if (result_code == kResultReport) {
      if (!WasStarted(*owned->info)) {
        result_code = kResultNotStarted;
      } else {
        Synchronize([this] { ComposeReport(); });
      }
    }
    // Leaving this block destroys the device object and so ends its transport,
    // before the result message is shown.
  }
}

}  // namespace fm
