// The worker's flow: one job per run, then one result message at most.
#include "app/Worker.h"

#include <ctime>

#include "app/SignatureAppearance.h"
#include "app/SignatureTexts.h"
#include "app/VerdictDetails.h"
#include "check/CheckReport.h"
#include "device/Device.h"
#include "device/HidBus.h"
#include "identity/SigningIdentity.h"
#include "platform/EscapeControl.h"
#include "resources/TextKeys.h"
#include "seal/Validate.h"

namespace fm {

// Runs one job on its own thread and leaves the result in outcome. Execute turns away a refused
// request, then either validates the reports or loads the signer and goes to the indicator; a
// result code then selects the message. Boxes are shown through Synchronize, on the window thread,
// while the files are read and the verdict texts prepared here beforehand.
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
  if (!outcome.timestamp_notice.empty() && outcome.report.status == SaveOutcome::Status::kSaved)
    outcome.message += (outcome.message.empty() ? "" : "\n\n") + outcome.timestamp_notice;
  if (env_.request.show_result) Synchronize([this] { ShowResultMessage(); });
}

void TWorker::ValidateReports() {
  bool all_valid = true;
  // One store for the run, judged at the time it started.
  const TrustStore trust(env_.request.check.trust, static_cast<std::time_t>(env_.clock.Now()));
  for (const ReportSource& source : env_.request.reports) {
    const ReportCheck check = source.standard_input
                                  ? CheckReportStream(STDIN_FILENO, env_.request.check, trust)
                                  : CheckReport(source.path, env_.request.check, trust);
    ReportVerdict verdict{check, source.path};
    all_valid = all_valid && verdict.Valid();
    if (env_.request.on_verdict) {
      env_.request.on_verdict(verdict);
      continue;
    }
    outcome.verdicts.push_back(verdict);
    // The verdict box, from the same open file as the verdict; only when the
    // job shows the verdicts itself.
    if (!env_.request.show_result) continue;
    VerdictBox box;
    box.text = ResultMessage(env_.texts, verdict.Valid() ? kResultValid : kResultInvalid);
    // A made-up measurement is no record, however it is signed.
    const bool simulated = verdict.Valid() && check.info.simulated;
    if (simulated) box.text += "\n" + env_.texts.GetTextOrDefault(kIdsVerdictSimulated);
    box.mark =
        !verdict.Valid() ? VerdictMark::kInvalid
        : simulated || (check.signature && StateOf(*check.signature) == SignatureState::kNotTrusted)
            ? VerdictMark::kCaution
            : VerdictMark::kValid;
    box.details = VerdictDetails(env_.texts, env_.clock, check.seal, check.info);
    // The signature's state on its own line beneath the verdict, who signed
    // among the details.
    const auto& signature = check.signature;
    if (signature && (signature->status != SignatureStatus::kNotSigned ||
                      (check.seal == ValidationReason::kValid && !check.valid))) {
      box.text += "\n" + SignatureStateLine(env_.texts, *signature);
      for (const std::string& line : SignerLines(env_.texts, *signature))
        box.details += (box.details.empty() ? "" : "\n") + line;
    }
    verdict_boxes_.push_back(std::move(box));
  }
  outcome.result_code = all_valid ? kResultValid : kResultInvalid;
}

bool TWorker::LoadSigner() {
  if (env_.request.kind != JobRequest::Kind::kReport || !env_.request.sign) return true;
  const std::string& given = env_.request.signing_folder;
  const std::string folder = given.empty() ? SigningFolder() : given;
  if (env_.hid != nullptr && env_.hid->IsSimulated()) {
    // A trusted signature on a made-up measurement would be a forgery in the
    // organisation's name. Whether one would have been made decides only
    // whether the user is told.
    try {
      simulated_unsigned_ = ReadSigningKey(folder).has_value();
    } catch (const SigningError&) {
      simulated_unsigned_ = true;
    }
    return true;
  }
  try {
    signer_ = LoadSigningKey(folder, std::time(nullptr));
    if (signer_) meaning_ = ReadSignatureMeaning(folder);
  } catch (const SigningError& e) {
    outcome.failure = {JobFailure::Kind::kCannotSign, e.what()};
    return false;
  }
  // A meaning changed in its file since it was set: never shortened or drawn
  // wrong on a signed record.
  if (meaning_) {
    if (const std::string problem = MeaningProblem(*meaning_, env_.texts); !problem.empty()) {
      outcome.failure = {JobFailure::Kind::kCannotSign,
                         Substitute(env_.texts.GetTextOrDefault(kIdsMeaningStored),
                                    {problem, "'frostmark-cli signing set --meaning TEXT'"})};
      return false;
    }
  }
  // A URL that cannot be read is a time-stamping authority that cannot be
  // asked: it never costs the report.
  try {
    if (signer_) timestamp_url_ = ReadTimestampUrl(folder);
  } catch (const SigningError& e) {
    timestamp_url_problem_ = e.what();
  }
  return true;
}

void TWorker::ShowResultMessage() {
  if (outcome.message.empty()) return;
  // Without verdicts there is one plain message; otherwise each report gets its own box, in
  // request order.
  if (outcome.verdicts.empty()) {
    env_.user.ShowMessage(outcome.message);
    return;
  }
  for (std::size_t i = 0; i < outcome.verdicts.size(); ++i) {
    const VerdictBox& box = verdict_boxes_[i];
    env_.user.ShowVerdict(box.text, box.mark, outcome.verdicts[i].path, box.details);
  }
}

}  // namespace fm
