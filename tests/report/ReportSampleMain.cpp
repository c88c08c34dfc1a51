// frostmark-report-sample SCENARIO|--hid FILE: the report of a scenario's
// first indicator, or of the first one the real HID backend finds (a virtual
// indicator), with a pinned locale and clock, for comparing what the programs
// on different platforms make of the same indicator (built for each of them).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Job.h"
#include "device/HidapiBus.h"
#include "platform/ProgramStart.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScriptedUserServices.h"

int main(int argc, char** argv) {
  fm::LoadLibrariesFromSystemFolderOnly();
  const std::vector<std::string> arguments = fm::ProgramArguments(argc, argv);
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: frostmark-report-sample SCENARIO|--hid FILE\n");
    return 64;
  }
  std::unique_ptr<fm::HidBus> bus;
  if (arguments[0] == "--hid") {
    bus = std::make_unique<fm::HidapiBus>();
  } else {
    bus = std::make_unique<fm::SimulatedBus>(fm::LoadScenario(arguments[0]));
  }
  fm::test::ScriptedUserServices user;
  user.save_answers = {arguments[1]};
  const fm::test::FixedLocaleClock clock;
  fm::HeadlessJob job(user, clock, bus.get(), fm::ReportRequest({}));
  const fm::JobOutcome outcome = job.Run();
  if (outcome.failure || outcome.report.status != fm::SaveOutcome::Status::kSaved) {
    std::fprintf(stderr, "frostmark-report-sample: no report (%s)\n",
                 outcome.failure.message.c_str());
    return 1;
  }
  return 0;
}
