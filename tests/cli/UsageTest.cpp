// The help text, the one source of the manual page, lists every exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/Usage.h"
#include "seal/Validate.h"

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

// validate --help names every reason a report can be invalid for, in the
// words validate prints (the help's lines joined).
TEST(Usage, ValidateNamesEveryReason) {
  std::string help;
  bool blank = false;
  for (const char c : CommandUsageText(CommandNamed("validate"))) {
    const bool space = c == ' ' || c == '\n';
    if (space && blank) continue;
    help += space ? ' ' : c;
    blank = space;
  }
  std::vector<std::string> reasons = {
      "signature does not match: ", "the document's structure cannot be read", "not signed",
      "signer not trusted: "};
  for (const ValidationReason reason :
       {ValidationReason::kNotFound, ValidationReason::kNotRegularFile,
        ValidationReason::kPermissionDenied, ValidationReason::kReadError,
        ValidationReason::kNoSeal, ValidationReason::kSealMismatch})
    reasons.push_back(ValidationReasonText(reason));
  for (const std::string& reason : reasons)
    EXPECT_NE(help.find(reason), std::string::npos) << reason << "\n" << help;
}

}  // namespace
}  // namespace fm::cli
