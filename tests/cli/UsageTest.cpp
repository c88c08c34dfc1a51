// The help text, the one source of the manual page, lists every exit status.
#include <gtest/gtest.h>

#include <string>

#include "cli/ExitStatus.h"
#include "cli/Usage.h"

namespace fm::cli {
namespace {

TEST(Usage, NamesEveryExitStatus) {
  const std::string usage(UsageText());
  const std::string table = usage.substr(usage.find("Exit status:"));
  for (const int status :
       {kExitOk, kExitDeviceError, kExitCommunicate, kExitNoDevice, kExitInvalid, kExitNotStarted,
        kExitNotWritten, kExitUsage, kExitSoftware, kExitOutput}) {
    const std::string entry = "\n  " + std::to_string(status) + " ";
    EXPECT_NE(table.find(entry), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace fm::cli
