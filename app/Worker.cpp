// The worker's flow: one job per run, then one result message at most.
#include "app/Worker.h"

#include <unistd.h>

#include <ctime>

#include "app/SignatureTexts.h"
#include "app/VerdictDetails.h"
#include "device/Device.h"
#include "platform/EscapeControl.h"
#include "resources/TextKeys.h"
#include "seal/ReportInfo.h"
#include "seal/Validate.h"
#include "sign/CheckReport.h"
#include "sign/SigningIdentity.h"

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
    outcome.failure = {JobFailure::Kind::kRefused, refusal};
    return;
  }
  if (env_.request.kind == JobRequest::Kind::kValidate) {
    ValidateReports();
  } else if (LoadSigner()) {
    DeviceJob();
  } else {
    if (env_.request.show_result) {
      Synchronize([this] {
        env_.user.ShowMessage(
            Substitute(env_.texts.GetTextOrDefault(kIdsCannotBeSigned), {outcome.failure.message}));
      });
    }
    return;
  }
  outcome.message = ResultMessage(env_.texts, outcome.result_code, open_denied_, hid_unavailable_);
  if (env_.request.show_result) Synchronize([this] { ShowResultMessage(); });
}

void TWorker::ValidateReports() {
  bool all_valid = true;
  for (const ReportSource& source : env_.request.reports) {
    const ReportCheck check = source.standard_input
                                  ? CheckReportStream(STDIN_FILENO, env_.request.check)
                                  : CheckReport(source.path, env_.request.check);
    ReportVerdict verdict{check, source.path};
    all_valid = all_valid && verdict.Valid();
    outcome.verdicts.push_back(verdict);
    // Read here, off the window thread, for the verdict box; only when the job
    // shows the verdicts itself (a front end that tells them reads no more).
    if (!env_.request.show_result) continue;
    const ReportInfo info = check.seal == ValidationReason::kValid && !source.standard_input
                                ? ReadReportInfo(source.path)
                                : ReportInfo{};
    std::string details = VerdictDetails(env_.texts, env_.clock, check.seal, info);
    // The signature's state on a line of its own: who signed, or why it fails.
    // A certificate's subject is anyone's text: it may not add a line.
    std::string signature_line;
    if (check.signature && check.seal == ValidationReason::kValid && !check.valid)
      signature_line = SignatureRefusalLine(env_.texts, *check.signature);
    else if (check.signature && check.signature->status != SignatureStatus::kNotSigned)
      signature_line = SignatureStateLine(env_.texts, *check.signature);
    if (!signature_line.empty())
      details += (details.empty() ? "" : "\n") + EscapeControl(signature_line);
    verdict_details_.push_back(std::move(details));
  }
  outcome.result_code = all_valid ? kResultValid : kResultInvalid;
}

bool TWorker::LoadSigner() {
  if (env_.request.kind != JobRequest::Kind::kReport || !env_.request.sign) return true;
  try {
    const std::filesystem::path& folder = env_.request.signing_folder;
    signer_ = LoadSigningKey(folder.empty() ? SigningFolder() : folder, std::time(nullptr));
  } catch (const SigningError& e) {
    outcome.failure = {JobFailure::Kind::kCannotSign, e.what()};
    return false;
  }
  return true;
}

void TWorker::ShowResultMessage() {
  if (outcome.message.empty()) return;
  if (outcome.verdicts.empty()) {
    env_.user.ShowMessage(outcome.message);
    return;
  }
  for (std::size_t i = 0; i < outcome.verdicts.size(); ++i) {
    const bool valid = outcome.verdicts[i].Valid();
    env_.user.ShowVerdict(ResultMessage(env_.texts, valid ? kResultValid : kResultInvalid), valid,
                          outcome.verdicts[i].path, verdict_details_[i]);
  }
}

}  // namespace fm
