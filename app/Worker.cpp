// The worker's flow: one job per run, then one result message at most.
#include "app/Worker.h"

#include "device/Device.h"
#include "seal/Validate.h"

namespace fm {

TWorker::TWorker(WorkerEnvironment& environment)
    : TThread(&environment.window), env_(environment) {}

TWorker::~TWorker() {
  // Join before the members (the device among them) go away.
  Terminate();
  WaitFor();
}

void TWorker::Execute() {
  if (!env_.report_to_validate.empty()) {
    ValidateReport();
    result_code = valid ? kResultValid : kResultInvalid;
  } else {
    DeviceJob();
  }
  Synchronize([this] { ShowResultMessage(); });
}

void TWorker::ValidateReport() { valid = ValidateReportFile(env_.report_to_validate); }

void TWorker::ShowResultMessage() {
  const std::string message = ResultMessage(env_.texts, result_code, open_denied_);
  if (message.empty()) return;
  if (result_code == kResultValid || result_code == kResultInvalid) {
    env_.user.ShowVerdict(message, valid, env_.report_to_validate);
  } else {
    env_.user.ShowMessage(message);
  }
}

}  // namespace fm
