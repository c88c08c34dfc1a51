// The worker's flow: one job per run, then one result message at most.
#include "app/Worker.h"

#include "device/Device.h"
#include "resources/TextKeys.h"
#include "seal/Validate.h"

namespace fm {

std::int32_t ResultCodeOf(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::kCommunicateError:
      return kResultCommunicate;
    case ReadOutcome::kDeviceError:
      return kResultDeviceError;
    case ReadOutcome::kComplete:
      break;
  }
  return kResultReport;
}

std::string ResultMessage(const TsiLang& texts, std::int32_t result_code) {
  // The codes index this list from 1.
  static constexpr const char* kKeys[] = {kIdsDeviceError,     kIdsCommunicateError,
                                          kIdsPlugInTheDevice, kIdsValidationPassed,
                                          kIdsReportInvalid,   kIdsNotStarted};
  if (result_code < 1 || result_code > 6) return {};
  return texts.GetTextOrDefault(kKeys[result_code - 1]);
}

std::string ResultMessage(const TsiLang& texts, std::int32_t result_code, bool open_denied) {
  std::string message = ResultMessage(texts, result_code);
  if (open_denied && result_code == kResultCommunicate)
    message += "\n" + texts.GetTextOrDefault(kIdsPermissionDenied);
  return message;
}

TWorker::TWorker(WorkerEnvironment& environment)
    : TThread(&environment.window), env_(environment) {}

TWorker::~TWorker() {
  // Join before the members (the device among them) go away.
  Terminate();
  WaitFor();
}

void TWorker::Execute() {
  if (!env_.param1.empty()) {
    ValidateReport();
    result_code = valid ? kResultValid : kResultInvalid;
  } else {
    DeviceJob();
  }
  Synchronize([this] { ShowResultMessage(); });
}

void TWorker::ValidateReport() { valid = ValidateReportFile(env_.param1); }

void TWorker::ShowResultMessage() {
  const std::string message = ResultMessage(env_.texts, result_code, open_denied_);
  if (message.empty()) return;
  if (result_code == kResultValid || result_code == kResultInvalid) {
    env_.user.ShowVerdict(message, valid, env_.param1);
  } else {
    env_.user.ShowMessage(message);
  }
}

}  // namespace fm
