// The dump command: read the indicator through the job, as the report does, and
// print the record of its blocks in one of its two forms.
#include "cli/CommandDump.h"

#include "app/Job.h"
#include "cli/DumpPrinters.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "platform/HeadlessUserServices.h"
#include "record/DumpRecord.h"

namespace fm::cli {

int RunDump(HidBus& hid, const JobRequest& request, bool json, const LocaleClock& clock,
            std::ostream& out, std::ostream& err) {
  HeadlessUserServices user(err);
  const JobOutcome outcome = HeadlessJob(user, clock, &hid, request).Run();
  if (outcome.failure) return FailureStatus(outcome.failure, err);
  if (!outcome.indicator) {
    err << outcome.message << '\n';
    return outcome.result_code;
  }
  const nlohmann::ordered_json record = DumpRecord(*outcome.indicator, clock);
  if (json) {
    PrintDumpJson(record, out);
  } else {
    PrintDumpText(record, out);
  }
  out.flush();
  return kExitOk;
}

}  // namespace fm::cli
