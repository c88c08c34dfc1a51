// The command line's contract: its usage text and exit statuses. The help text
// is the one source of the manual page.
#pragma once

#include <string>
#include <string_view>

namespace fm::cli {

enum ExitStatus : int {
  kExitOk = 0,
  kExitInvalid = 5,      // validate: a file is not a valid report
  kExitNotWritten = 7,   // report: the file could not be written
  kExitUsage = 64,       // the command line itself is wrong
  kExitSoftware = 70,    // an unexpected error ended the job
};

std::string_view UsageText();
std::string VersionText();

}  // namespace fm::cli
