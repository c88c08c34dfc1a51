// Runs one job to its end on a headless window thread, as the command line
// does, with a pinned locale and clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/Job.h"
#include "support/FixedLocaleClock.h"

namespace fm::test {

// user answers the worker's questions; hid is the bus of the device job (none:
// no indicator can be found); report_to_validate as the GUI's REPORT operand:
// empty, a report saved where user's dialog answers.
inline JobOutcome RunWorker(UserServices& user, HidBus* hid,
                            const std::string& report_to_validate = {}) {
  const FixedLocaleClock clock;
  const JobOutcome outcome =
      HeadlessJob(
          user, clock, hid,
          report_to_validate.empty() ? ReportRequest({}) : ValidateRequest({{report_to_validate}}))
          .Run();
  EXPECT_FALSE(outcome.failure) << outcome.failure.message;
  return outcome;
}

}  // namespace fm::test
