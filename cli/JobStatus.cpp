// The statuses of a failed job.
#include "cli/JobStatus.h"

#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"

namespace fm::cli {

int FailureStatus(const JobFailure& failure, std::ostream& err) {
  if (failure.kind == JobFailure::Kind::kCannotSign) {
    // Only a signing failure returns kExitNotWritten and gets its message escaped, with a hint
    // added; other kinds fall through to kExitSoftware with their message unchanged.
    err << "report: cannot sign: " << EscapeControl(failure.message)
        << " (frostmark-cli signing show; --no-sign makes an unsigned report)\n";
    return kExitNotWritten;
  }
  err << failure.message << '\n';
  return kExitSoftware;
}

}  // namespace fm::cli
