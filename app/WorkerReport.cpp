// The report job of the worker, on the window thread: the device object's blocks
// become a sealed report, signed when the request asks, saved where it says.
#include <ctime>
#include <vector>

#include "app/Language.h"
#include "app/Worker.h"
#include "device/Device.h"
#include "device/HidBus.h"
#include "report/ComposeReport.h"
#include "signature/SignReport.h"

namespace fm {

void TWorker::ComposeReport() {
  const ReportEnvironment environment{
      env_.texts,        env_.clock,          env_.logo,
      env_.save_dialog,  env_.user,           env_.hid != nullptr && env_.hid->IsSimulated(),
      env_.request.save, device_->hid_serial, LanguageCode(env_.request.language)};
  std::vector<unsigned char> bytes = SerializeSealed(
      BuildReport(*device_->info, device_->config, *device_->counters, environment));
  if (signer_ && !bytes.empty()) {
    // A report that was to be signed is never saved unsigned.
    try {
      bytes = SignSealedReport(bytes, *signer_, std::time(nullptr));
    } catch (const SigningError& e) {
      outcome.report.status = SaveOutcome::Status::kFailed;
      outcome.report.cause = SaveOutcome::Cause::kNotSigned;
      outcome.report.error = e.what();
      env_.user.ShowMessage(outcome.report.error);
      return;
    }
  }
  outcome.report =
      SaveSealedBytes(bytes, env_.save_dialog, env_.user, env_.texts, env_.request.save);
}

}  // namespace fm
