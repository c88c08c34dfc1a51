// Validation of each named file through the job, with the verdict texts of the text table and
// the reason for every invalid one.
#include "cli/CommandValidate.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/Job.h"
#include "app/ResultCode.h"
#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/Hex.h"
#include "platform/LocaleClock.h"
#include "platform/Utf8.h"
#include "seal/Validate.h"

namespace fm::cli {

using nlohmann::ordered_json;

int RunValidate(const JobRequest& request, const ValidateOptions& options, std::ostream& out,
                std::ostream& err) {
  HeadlessUserServices user(err);
  const SystemLocaleClock clock;
  const JobOutcome outcome = HeadlessJob(user, clock, nullptr, request).Run();
  // main turns it into the internal-error status like any other escaped error.
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  const TsiLang texts(WorkerFrmTexts(), request.language);
  const int status = outcome.result_code == kResultValid ? kExitOk : kExitInvalid;
  ordered_json list = ordered_json::array();
  for (const auto& [file, reason] : outcome.verdicts) {
    const bool valid = reason == ValidationReason::kValid;
    if (options.quiet) continue;
    if (!valid) err << EscapeControl(file) << ": " << ValidationReasonText(reason) << '\n';
    if (!options.json) {
      out << EscapeControl(file) << ": "
          << ResultMessage(texts, valid ? kResultValid : kResultInvalid) << '\n';
      continue;
    }
    // The name exactly as given; one that is not UTF-8 gets U+FFFD for its bad
    // bytes when dumped, and its bytes in hex beside it.
    ordered_json entry{
        {"name", file},
        {"verdict", valid ? "valid" : "invalid"},
        {"reason", valid ? ordered_json(nullptr) : ordered_json(ValidationReasonText(reason))}};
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
