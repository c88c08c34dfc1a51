// Validation of each named file through the job, with the verdict texts of the text table and
// the reason for every invalid one.
#include "cli/CommandValidate.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app/Job.h"
#include "app/ResultCode.h"
#include "app/SignatureTexts.h"
#include "app/VerdictDetails.h"
#include "cli/CommandLineRequest.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "cli/ValidateTable.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/Hex.h"
#include "platform/LocaleClock.h"
#include "platform/Utf8.h"
#include "report/Encoding.h"
#include "resources/TextKeys.h"
#include "seal/Validate.h"
#include "trust/TrustAnchors.h"

namespace fm::cli {

using nlohmann::ordered_json;

namespace {

// 2027-01-04T10:37:55Z.
std::string IsoUtc(std::int64_t unix_time) {
  const LocalTime t = ToUtc(unix_time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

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
      {"problem", signature->trusted ? ordered_json(nullptr) : ordered_json(signature->problem)},
      // OpenSSL's own words for a chain it refused, for whoever digs deeper.
      {"detail", signature->trusted ? ordered_json(nullptr) : TextOrNull(signature->detail)},
      {"timestamp", signature->timestamp ? ordered_json{{"time", signature->timestamp->time},
                                                        {"tsa_subject", signature->timestamp->tsa},
                                                        {"kind", signature->timestamp->kind}}
                                         : ordered_json(nullptr)},
      {"timestamp_problem", TextOrNull(signature->timestamp_problem)},
      // What an update after the signature changed, when that broke it.
      {"changed", signature->changed == ChangeAfterSignature::kNone
                      ? ordered_json(nullptr)
                      : ordered_json{{"what", ChangeAfterSignatureName(signature->changed)},
                                     {"detail", TextOrNull(signature->changed_detail)}}}};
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
    // --json's and the table's reason stays in English words, for programs;
    // the line for people is in the chosen language.
    const std::string& reason = verdict.reason;
    if (!valid)
      err << EscapeControl(file) << ": " << EscapeControl(InvalidReason(texts, verdict)) << '\n';
    if (table) {
      table->Row(verdict);
      return;
    }
    if (!options.json) {
      out << EscapeControl(file) << ": "
          << ResultMessage(texts, valid ? kResultValid : kResultInvalid) << '\n';
      if (valid && verdict.info.simulated)
        out << EscapeControl(file) << ": " << texts.GetTextOrDefault(kIdsVerdictSimulated) << '\n';
      // The lines of the desktop's box in its order: a signature's state on
      // its own line beneath the verdict, then the report's number and when
      // it was made, then who signed (the lines are escaped as they are made).
      const auto& signature = verdict.signature;
      const bool signature_shown =
          signature && (signature->status != SignatureStatus::kNotSigned || require_signature);
      if (signature_shown)
        out << EscapeControl(file) << ": " << SignatureStateLine(texts, *signature) << '\n';
      if (valid) {
        const std::string details = VerdictDetails(texts, clock, verdict.seal, verdict.info);
        for (std::size_t at = 0; at < details.size();) {
          const std::size_t end = std::min(details.find('\n', at), details.size());
          out << EscapeControl(file) << ": " << details.substr(at, end - at) << '\n';
          at = end + 1;
        }
      }
      if (signature_shown) {
        for (const std::string& line : SignerLines(texts, *signature))
          out << EscapeControl(file) << ": " << line << '\n';
      }
      return;
    }
    // The name exactly as given; one that is not UTF-8 gets U+FFFD for its bad
    // bytes when dumped, and its bytes in hex beside it.
    ordered_json entry{
        {"name", file},
        {"verdict", valid ? "valid" : "invalid"},
        {"reason", valid ? ordered_json(nullptr) : ordered_json(reason)},
        // What the report says of itself (read when the seal holds):
        // its number and creation time, in UTC.
        {"number", TextOrNull(valid ? FromCp1251(verdict.info.number) : "")},
        {"created", valid && verdict.info.created ? ordered_json(IsoUtc(*verdict.info.created))
                                                  : ordered_json(nullptr)},
        {"simulated", verdict.info.simulated},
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

int ValidateCommand(const CommandLine& line, std::ostream& err) {
  // A missing file, a folder or a file that is no certificate would silently
  // trust nothing. Read through the platform's file stream, so that a name in
  // UTF-8 opens on every platform.
  for (const std::string& cert : line.trust) {
    try {
      ReadCertificateFile(cert);
    } catch (const SigningError& e) {
      return UsageError(err, std::string("validate: --trust: ") + e.what());
    }
  }
  std::vector<ReportSource> reports;
  for (const std::string& file : line.files) reports.push_back({file, file == "-"});
  JobRequest request = WithCommonParts(ValidateRequest(std::move(reports), LanguageOf(line)), line);
  request.check.require_signature = line.require_signature;
  // The names are UTF-8: a path made of a plain string would read them in
  // the Windows code page, and a Cyrillic name would trust nothing.
  for (const std::string& cert : line.trust)
    request.check.trust.files.emplace_back(std::u8string(cert.begin(), cert.end()));
  request.check.trust.system_store = line.system_trust;
  return RunValidate(std::move(request), {line.json, line.quiet, line.csv}, std::cout, err);
}

}  // namespace fm::cli
