// The report command: the program's job on a headless window thread.
#include "cli/CommandReport.h"

#include "app/Job.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "platform/EscapeControl.h"
#include "platform/FileDescriptor.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

int RunReport(HidBus& hid, const JobRequest& request, std::ostream& out, std::ostream& err) {
  HeadlessUserServices user(err);
  const SystemLocaleClock clock;
  const JobOutcome outcome = HeadlessJob(user, clock, &hid, request).Run();

  if (outcome.failure) return FailureStatus(outcome.failure, err);
  if (outcome.result_code != kResultReport) {
    err << outcome.message << '\n';
    return outcome.result_code;
  }
  const bool to_stream = request.save.kind == ReportTarget::Kind::kStream;
  switch (outcome.report.cause) {
    case SaveOutcome::Cause::kNone:
      break;
    case SaveOutcome::Cause::kFileExists:
      // The message named the file and said it exists: say how to replace it.
      err << "report: use --force to replace " << EscapeControl(outcome.report.path) << '\n';
      return kExitNotWritten;
    case SaveOutcome::Cause::kStream:
      return kExitOutput;  // why standard output failed is main's to say
    default:
      return kExitNotWritten;
  }
  if (outcome.report.status != SaveOutcome::Status::kSaved) return kExitNotWritten;
  // Saved and signed: the report is whole, only its timestamp is missing.
  if (!outcome.timestamp_notice.empty()) err << outcome.timestamp_notice << '\n';
  if (!to_stream) {
    // Escaped for a person at a terminal (as ls does there); the exact bytes for
    // a script, which saves the path through a pipe or a file.
    out << (IsTerminal(kStandardOutput) ? EscapeControl(outcome.report.path) : outcome.report.path)
        << '\n';
  }
  return kExitOk;
}

}  // namespace fm::cli
