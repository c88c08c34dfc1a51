// The report command: the program's job on a headless window thread.
#include "cli/CommandReport.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "app/Job.h"
#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

int RunReport(HidBus& hid, const JobRequest& request, std::ostream& out, std::ostream& err) {
  HeadlessUserServices user(err);
  const SystemLocaleClock clock;
  const JobOutcome outcome = HeadlessJob(user, clock, &hid, request).Run();

  // main turns it into the internal-error status like any other escaped error.
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  if (outcome.result_code != kResultReport) {
    err << outcome.message << '\n';
    return outcome.result_code;
  }
  const bool to_stream = request.save.kind == ReportTarget::Kind::kStream;
  if (outcome.report.status != SaveOutcome::Status::kSaved) {
    // The message named the file and said it exists: say how to replace it.
    std::error_code ignored;
    if (!to_stream && !request.save.replace && !outcome.report.path.empty() &&
        std::filesystem::is_regular_file(outcome.report.path, ignored)) {
      err << "report: use --force to replace " << EscapeControl(outcome.report.path) << '\n';
    }
    // Why standard output failed is main's to say.
    return to_stream && outcome.report.status == SaveOutcome::Status::kFailed &&
                   outcome.report.error.empty()
               ? kExitOutput
               : kExitNotWritten;
  }
  if (!to_stream) {
    // Escaped for a person at a terminal (as ls does there); the exact bytes for
    // a script, which saves the path through a pipe or a file.
    out << (::isatty(STDOUT_FILENO) ? EscapeControl(outcome.report.path) : outcome.report.path)
        << '\n';
  }
  return kExitOk;
}

}  // namespace fm::cli
