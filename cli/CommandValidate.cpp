// Validation of each named file, with the verdict texts of the text table.
#include "cli/CommandValidate.h"

#include "app/Worker.h"
#include "cli/ExitStatus.h"
#include "seal/Validate.h"

namespace fm::cli {

int RunValidate(const std::vector<std::string>& files, const TsiLang& texts, std::ostream& out) {
  int status = kExitOk;
  for (const std::string& file : files) {
    const bool valid = ValidateReportFile(file);
    out << file << ": " << ResultMessage(texts, valid ? kResultValid : kResultInvalid) << '\n';
    if (!valid) status = kExitInvalid;
  }
  out.flush();
  return status;
}

}  // namespace fm::cli
