// The worker's flow: one job per run, then one result message at most.
#include "app/Worker.h"

#include <unistd.h>

#include "app/VerdictDetails.h"
#include "device/Device.h"
#include "seal/ReportInfo.h"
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
  if (const std::string refusal = RequestRefusal(env_.request); !refusal.empty()) {
    outcome.error = refusal;
    return;
  }
  if (env_.request.kind == JobRequest::Kind::kValidate) {
    ValidateReports();
  } else {
    DeviceJob();
  }
  outcome.message = ResultMessage(env_.texts, outcome.result_code, open_denied_);
  if (env_.request.show_result) Synchronize([this] { ShowResultMessage(); });
}

void TWorker::ValidateReports() {
  bool all_valid = true;
  for (const ReportSource& source : env_.request.reports) {
    const ValidationReason reason =
        source.standard_input ? CheckReportDescriptor(STDIN_FILENO) : CheckReportFile(source.path);
    all_valid = all_valid && reason == ValidationReason::kValid;
    outcome.verdicts.push_back({source.path, reason});
    // Read here, off the window thread, for the verdict box; only when the job
    // shows the verdicts itself (a front end that tells them reads no more).
    if (!env_.request.show_result) continue;
    const ReportInfo info = reason == ValidationReason::kValid && !source.standard_input
                                ? ReadReportInfo(source.path)
                                : ReportInfo{};
    verdict_details_.push_back(VerdictDetails(env_.texts, env_.clock, reason, info));
  }
  outcome.result_code = all_valid ? kResultValid : kResultInvalid;
}

void TWorker::ShowResultMessage() {
  if (outcome.message.empty()) return;
  if (outcome.verdicts.empty()) {
    env_.user.ShowMessage(outcome.message);
    return;
  }
  for (std::size_t i = 0; i < outcome.verdicts.size(); ++i) {
    const bool valid = outcome.verdicts[i].reason == ValidationReason::kValid;
    env_.user.ShowVerdict(ResultMessage(env_.texts, valid ? kResultValid : kResultInvalid), valid,
                          outcome.verdicts[i].path, verdict_details_[i]);
  }
}

}  // namespace fm
