// The dump command: read the indicator through the job, as the report does, and
// print the record of its blocks in one of its two forms.
#include "cli/CommandDump.h"

#include <iostream>
#include <memory>

#include "app/Job.h"
#include "cli/Bus.h"
#include "cli/CommandLineRequest.h"
#include "cli/DumpPrinters.h"
#include "cli/ExitStatus.h"
#include "cli/JobStatus.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"
#include "record/DumpRecord.h"
#include "sim/Scenario.h"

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

int DumpCommand(const CommandLine& line, std::ostream& err) {
  const JobRequest request = WithCommonParts(DumpRequest(LanguageOf(line)), line);
  std::unique_ptr<HidBus> bus;
  try {
    bus = OpenBus(line.simulate);
  } catch (const ScenarioError& e) {
    return UsageError(err, e.what());
  }
  const SystemLocaleClock clock;
  return RunDump(*bus, request, line.json, clock, std::cout, err);
}

}  // namespace fm::cli
