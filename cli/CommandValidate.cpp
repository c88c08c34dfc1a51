// Validation of each named file through the job, with the verdict texts of the text table and
// the reason for every invalid one.
#include "cli/CommandValidate.h"

#include <nlohmann/json.hpp>

#include "app/Job.h"
#include "app/ResultCode.h"
#include "app/SignatureTexts.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/Hex.h"
#include "platform/LocaleClock.h"
#include "platform/Utf8.h"
#include "seal/Validate.h"

namespace fm::cli {

using nlohmann::ordered_json;

namespace {

// The signature as --json gives it: null when the file is not signed (or its
// seal was not there to read).
ordered_json SignatureJson(const std::optional<SignatureCheck>& signature) {
  if (!signature || signature->status == SignatureStatus::kNotSigned) return nullptr;
  if (signature->status == SignatureStatus::kMismatch) {
    return {{"state", "mismatch"}, {"problem", signature->problem}};
  }
  return {
      {"state", "signed"},
      {"subject", signature->subject},
      {"fingerprint_sha256", signature->fingerprint},
      {"time", signature->time.empty() ? ordered_json(nullptr) : ordered_json(signature->time)},
      {"trusted", signature->trusted},
      {"problem", signature->trusted ? ordered_json(nullptr) : ordered_json(signature->problem)}};
}

}  // namespace

int RunValidate(const JobRequest& request, const ValidateOptions& options, std::ostream& out,
                std::ostream& err) {
  HeadlessUserServices user(err);
  const SystemLocaleClock clock;
  const JobOutcome outcome = HeadlessJob(user, clock, nullptr, request).Run();
  if (outcome.failure) return FailureStatus(outcome.failure, err);
  const TsiLang texts(WorkerFrmTexts(), request.language);
  const int status = outcome.result_code == kResultValid ? kExitOk : kExitInvalid;
  ordered_json list = ordered_json::array();
  for (const ReportVerdict& verdict : outcome.verdicts) {
    const std::string& file = verdict.path;
    const bool valid = verdict.Valid();
    if (options.quiet) continue;
    const std::string& reason = verdict.reason;
    if (!valid) err << EscapeControl(file) << ": " << EscapeControl(reason) << '\n';
    if (!options.json) {
      out << EscapeControl(file) << ": "
          << ResultMessage(texts, valid ? kResultValid : kResultInvalid) << '\n';
      // An unsigned report's line stays the only one, as it always was.
      const auto& signature = verdict.signature;
      if (signature &&
          (signature->status != SignatureStatus::kNotSigned || request.check.require_signature))
        out << EscapeControl(file) << ": " << EscapeControl(SignatureStateLine(texts, *signature))
            << '\n';
      continue;
    }
    // The name exactly as given; one that is not UTF-8 gets U+FFFD for its bad
    // bytes when dumped, and its bytes in hex beside it.
    ordered_json entry{{"name", file},
                       {"verdict", valid ? "valid" : "invalid"},
                       {"reason", valid ? ordered_json(nullptr) : ordered_json(reason)},
                       {"signature", SignatureJson(verdict.signature)}};
    if (!IsUtf8(file)) entry["name_hex"] = HexBytes(file);
    list.push_back(std::move(entry));
  }
  if (options.json) {
    const ordered_json document{{"schema", 1}, {"valid", status == kExitOk}, {"files", list}};
    out << document.dump(2, ' ', false, ordered_json::error_handler_t::replace) << '\n';
  }
  out.flush();
  return status;
}

}  // namespace fm::cli
