// The report job of the worker, on the window thread: the device object's blocks
// become a sealed report saved where the request says.
#include "app/Worker.h"
#include "device/Device.h"
#include "device/HidBus.h"
#include "report/ComposeReport.h"

namespace fm {

void TWorker::ComposeReport() {
  const ReportEnvironment environment{
      env_.texts,       env_.clock, env_.logo,
      env_.save_dialog, env_.user,  env_.hid != nullptr && env_.hid->IsSimulated(),
      env_.request.save};
  outcome.report =
      fm::ComposeReport(*device_->info, device_->config, *device_->counters, environment);
}

}  // namespace fm
