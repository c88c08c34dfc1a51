// frostmark-cli: the program's jobs without a display, for scripts and servers.
// Parses the command line, runs one command unit, returns its exit status; an
// error that escapes a command ends it with the internal-error status.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Language.h"
#include "app/Texts.h"
#include "cli/Bus.h"
#include "cli/CommandDump.h"
#include "cli/CommandReport.h"
#include "cli/CommandValidate.h"
#include "cli/ExitStatus.h"
#include "cli/MessageStream.h"
#include "cli/Options.h"
#include "cli/OutputStream.h"
#include "cli/Usage.h"
#include "platform/EscapeControl.h"
#include "platform/Exception.h"
#include "platform/LocaleClock.h"
#include "sim/Scenario.h"

namespace {

using namespace fm::cli;

int Run(const CommandLine& line, std::ostream& err) {
  if (line.command == Command::kHelp) {
    std::cout << (line.help_topic ? CommandUsageText(*line.help_topic) : UsageText());
    return kExitOk;
  }
  if (line.command == Command::kVersion) {
    std::cout << VersionText();
    return kExitOk;
  }
  // The parser let only "en" and "ru" through.
  const int language = fm::ChooseLanguage(line.language).value_or(fm::kEnglish);
  const fm::TsiLang texts(fm::WorkerFrmTexts(), language);
  if (line.command == Command::kValidate) {
    return RunValidate(line.files, {line.json, line.quiet}, texts, std::cout, err);
  }

  std::unique_ptr<fm::HidBus> bus;
  try {
    bus = OpenBus(line.simulate);
  } catch (const fm::ScenarioError& e) {
    err << fm::EscapeControl(e.what()) << '\n';
    return kExitUsage;
  }
  if (line.command == Command::kReport) {
    const ReportOptions options{line.output.value_or(""), line.open, line.force, line.device,
                                language};
    return RunReport(*bus, options, std::cout, err);
  }
  const fm::SystemLocaleClock clock;
  return RunDump(*bus, {line.json, line.device}, texts, clock, std::cout, err);
}

int Main(int argc, char** argv, std::ostream& err) {
  try {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, error)) {
      err << fm::EscapeControl(error) << "\nTry 'frostmark-cli --help' for more information.\n";
      return kExitUsage;
    }
    return Run(line, err);
  } catch (...) {
    err << fm::ExceptionMessage(std::current_exception()) << '\n';
    return kExitSoftware;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Every line on standard error starts with the program's name.
  LinePrefixBuffer prefixed(*std::cerr.rdbuf(), "frostmark-cli: ");
  std::ostream err(&prefixed);
  // Every write to standard output is checked, the last one included: output
  // lost to a closed pipe or a full disk ends in its own status.
  CheckedOutputBuffer checked(STDOUT_FILENO);
  std::streambuf* const original = std::cout.rdbuf(&checked);
  const int status = Main(argc, argv, err);
  std::cout.rdbuf(original);
  if (const int error = checked.Finish()) {
    err << "cannot write to standard output: " << std::strerror(error) << '\n';
    return kExitOutput;
  }
  return status;
}
