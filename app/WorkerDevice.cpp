// The device job of the worker: find the indicator, read its blocks, hand the
// report job to the window thread.
#include "app/Worker.h"

namespace fm {

void TWorker::DeviceJob() {
  // The indicator's bus is not wired in yet: no indicator can be found.
  result_code = kResultNoDevice;
}

void TWorker::ComposeReport() {}

}  // namespace fm
