// Validation of each named file through the job, with the verdict texts of the text table and
// the reason for every invalid one.
#include "cli/CommandValidate.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app/Job.h"
#include "app/ResultCode.h"
#include "app/SignatureTexts.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "cli/ValidateTable.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/Hex.h"
#include "platform/LocaleClock.h"
#include "platform/Utf8.h"
#include "seal/Validate.h"

namespace fm::cli {

using nlohmann::ordered_json;

namespace {

ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// The signature as --json gives it: null when the file is not signed (or its
// seal was not there to read); its state "trusted", "not trusted" or "broken".
ordered_json SignatureJson(const std::optional<SignatureCheck>& signature) {
  if (!signature) return nullptr;
  const SignatureState state = StateOf(*signature);
  if (state == SignatureState::kNotSigned) return nullptr;
  return {
      {"state", state == SignatureState::kTrusted      ? "trusted"
                : state == SignatureState::kNotTrusted ? "not trusted"
                                                       : "broken"},
      {"subject", TextOrNull(signature->subject)},
      {"fingerprint_sha256", TextOrNull(signature->fingerprint)},
      {"time", TextOrNull(signature->time)},
      {"trusted", signature->trusted},
      {"anchor", signature->trusted ? ordered_json{{"subject", signature->anchor},
                                                   {"source", signature->anchor_source}}
                                    : ordered_json(nullptr)},
      {"problem", signature->trusted ? ordered_json(nullptr) : ordered_json(signature->problem)}};
}

}  // namespace

int RunValidate(JobRequest request, const ValidateOptions& options, std::ostream& out,
                std::ostream& err) {
  HeadlessUserServices user(err);
  const SystemLocaleClock clock;
  const TsiLang texts(WorkerFrmTexts(), request.language);
  const bool require_signature = request.check.require_signature;
  std::optional<ReportTable> table;
  if (options.csv && !options.quiet) table.emplace(out);
  ordered_json list = ordered_json::array();
  // Each verdict is printed as its file is checked and then let go: the lines
  // and the table take any number of files in constant memory (the JSON
  // document is one whole, made at the end).
  request.on_verdict = [&](const ReportVerdict& verdict) {
    const std::string& file = verdict.path;
    const bool valid = verdict.Valid();
    if (options.quiet) return;
    const std::string& reason = verdict.reason;
    if (!valid) err << EscapeControl(file) << ": " << EscapeControl(reason) << '\n';
    if (table) {
      table->Row(verdict);
      return;
    }
    if (!options.json) {
      out << EscapeControl(file) << ": "
          << ResultMessage(texts, valid ? kResultValid : kResultInvalid) << '\n';
      // An unsigned report's line stays the only one, as it always was; a
      // signature's state stands on its own line beneath the verdict, who
      // signed below it (the lines are escaped as they are made).
      const auto& signature = verdict.signature;
      if (signature && (signature->status != SignatureStatus::kNotSigned || require_signature)) {
        out << EscapeControl(file) << ": " << SignatureStateLine(texts, *signature) << '\n';
        for (const std::string& line : SignerLines(texts, *signature))
          out << EscapeControl(file) << ": " << line << '\n';
      }
      return;
    }
    // The name exactly as given; one that is not UTF-8 gets U+FFFD for its bad
    // bytes when dumped, and its bytes in hex beside it.
    ordered_json entry{{"name", file},
                       {"verdict", valid ? "valid" : "invalid"},
                       {"reason", valid ? ordered_json(nullptr) : ordered_json(reason)},
                       {"signature", SignatureJson(verdict.signature)},
                       // The data the report carries: only a valid one has it.
                       {"report", verdict.info.data ? *verdict.info.data : ordered_json(nullptr)}};
    if (!IsUtf8(file)) entry["name_hex"] = HexBytes(file);
    list.push_back(std::move(entry));
  };
  // The request moves into the job: the names are held once, however many.
  const JobOutcome outcome = HeadlessJob(user, clock, nullptr, std::move(request)).Run();
  if (outcome.failure) return FailureStatus(outcome.failure, err);
  const int status = outcome.result_code == kResultValid ? kExitOk : kExitInvalid;
  if (options.json && !options.quiet) {
    const ordered_json document{{"schema", 1}, {"valid", status == kExitOk}, {"files", list}};
    // Characters that could pass for others (U+201A for a comma, bidirectional
    // controls) as \u escapes, as the lines escape them.
    out << EscapeJsonLookalikes(
               document.dump(2, ' ', false, ordered_json::error_handler_t::replace))
        << '\n';
  }
  out.flush();
  return status;
}

}  // namespace fm::cli
