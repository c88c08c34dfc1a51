// The report command: the program's job on a headless window thread.
#include "cli/CommandReport.h"

#include <iostream>
#include <memory>

#include "app/Job.h"
#include "cli/Bus.h"
#include "cli/CommandLineRequest.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "platform/EscapeControl.h"
#include "platform/FileDescriptor.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"
#include "sim/Scenario.h"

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

int ReportCommand(const CommandLine& line, std::ostream& err) {
  ReportTarget target;
  if (line.output == "-") {
    // A PDF is no text for a terminal (as gzip will not write compressed data
    // to one).
    if (IsTerminal(kStandardOutput)) {
      return UsageError(err,
                        "report: -o - does not write the report to a terminal; redirect "
                        "standard output or give -o FILE");
    }
    target.kind = ReportTarget::Kind::kStream;
    target.stream = &std::cout;
  } else {
    target.kind = ReportTarget::Kind::kPath;
    target.path = line.output.value_or("");
    target.replace = line.force;
  }
  target.open = line.open;
  JobRequest request = WithCommonParts(ReportRequest(std::move(target), LanguageOf(line)), line);
  // The job checks the identity before it reads the indicator: one that
  // cannot be used never lets an unsigned report out.
  request.sign = !line.no_sign;
  std::unique_ptr<HidBus> bus;
  try {
    bus = OpenBus(line.simulate);
  } catch (const ScenarioError& e) {
    return UsageError(err, e.what());
  }
  return RunReport(*bus, request, std::cout, err);
}

}  // namespace fm::cli
