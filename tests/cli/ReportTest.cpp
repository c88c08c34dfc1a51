// The report and dump commands when an error inside ends the job: its message
// is the one line they print (after "frostmark-cli: " in the program) and they
// end with the internal-error status; nothing else is printed, no file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "app/JobRequest.h"
#include "cli/CommandDump.h"
#include "cli/CommandReport.h"
#include "cli/ExitStatus.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScratchDir.h"
#include "support/WatchedBus.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

TEST(CommandEndedByAnError, SaysItsMessageAndEndsWithTheInternalErrorStatus) {
  const test::ScratchDir dir;
  const test::FixedLocaleClock clock;
  ReportTarget target;
  target.kind = ReportTarget::Kind::kPath;
  target.path = (dir / "report.pdf").string();
  target.open = false;
  const struct {
    const char* command;
    std::function<int(HidBus&, std::ostream&, std::ostream&)> run;
  } cases[] = {
      {"report",
       [&](HidBus& bus, std::ostream& out, std::ostream& err) {
         JobRequest request = ReportRequest(target);
         request.show_result = false;
         return cli::RunReport(bus, request, out, err);
       }},
      {"dump",
       [&](HidBus& bus, std::ostream& out, std::ostream& err) {
         JobRequest request = DumpRequest();
         request.show_result = false;
         return cli::RunDump(bus, request, false, clock, out, err);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    SimulatedBus sim(BuiltinScenario());
    test::WatchedBus bus(sim);
    bus.enumeration_error = "the indicator's bus broke";
    std::ostringstream out, err;
    EXPECT_EQ(c.run(bus, out, err), cli::kExitSoftware);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "the indicator's bus broke\n");
    EXPECT_EQ(sim.OpenDevices(), 0);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace fm
