// How a command that ran the job ends when the job did not do what was asked:
// the failure's message on standard error and the status it stands for.
#pragma once

#include <ostream>

#include "app/JobOutcome.h"

namespace fm::cli {

// Tells failure on err and returns its status: kExitNotWritten when the signing
// identity cannot be used (no report was made), kExitSoftware for a refused
// request or an error that ended the job.
int FailureStatus(const JobFailure& failure, std::ostream& err);

}  // namespace fm::cli
