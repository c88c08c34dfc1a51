// Runs one job to its end on a headless window thread, as the command line
// does, with a pinned locale and clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/Job.h"
#include "support/FixedLocaleClock.h"

namespace fm::test {

// user answers the worker's questions; hid is the bus of the device job (none:
// no indicator can be found); report_to_validate the first command-line argument.
inline JobOutcome RunWorker(UserServices& user, HidBus* hid,
                            const std::string& report_to_validate = {}) {
  const FixedLocaleClock clock;
  HeadlessJob job(user, clock, hid, report_to_validate);
  const JobOutcome outcome = job.Run();
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(job.job().worker().device, nullptr);  // the device object is gone by the end
  return outcome;
}

}  // namespace fm::test
