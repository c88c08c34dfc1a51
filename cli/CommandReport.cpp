// The report command: the program's job on a headless window thread.
#include "cli/CommandReport.h"

#include <stdexcept>

#include "app/Job.h"
#include "cli/ExitStatus.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

int RunReport(HidBus& hid, const ReportOptions& options, std::ostream& out, std::ostream& err) {
  HeadlessUserServices user(err);
  user.output = options.output;
  user.open_documents = options.open;
  const SystemLocaleClock clock;
  const JobOutcome outcome = HeadlessJob(user, clock, &hid).Run();

  // main turns it into the internal-error status like any other escaped error.
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  if (outcome.result_code != kResultReport) return outcome.result_code;
  if (outcome.report.status != SaveOutcome::Status::kSaved) return kExitNotWritten;
  out << outcome.report.path << '\n';
  return kExitOk;
}

}  // namespace fm::cli
