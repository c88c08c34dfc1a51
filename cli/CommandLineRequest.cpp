// The parts of a job's request that every command takes from its line alike.
#include "cli/CommandLineRequest.h"

#include "app/Language.h"
#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"

namespace fm::cli {

int LanguageOf(const CommandLine& line) { return ChooseLanguage(line.language).value_or(kEnglish); }

JobRequest WithCommonParts(JobRequest request, const CommandLine& line) {
  request.indicator_serial = line.device;
  request.show_result = false;
  return request;
}

int UsageError(std::ostream& err, const std::string& message) {
  err << EscapeControl(message) << "\nTry 'frostmark-cli --help' for more information.\n";
  return kExitUsage;
}

}  // namespace fm::cli
