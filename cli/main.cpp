// frostmark-cli: the program's jobs without a display, for scripts and servers.
// Parses the command line, runs one command unit, returns its exit status; an
// error that escapes a command ends it with the internal-error status.
#include <iostream>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "cli/Bus.h"
#include "cli/CommandDump.h"
#include "cli/CommandReport.h"
#include "cli/CommandValidate.h"
#include "cli/ExitStatus.h"
#include "cli/Usage.h"
#include "platform/Exception.h"
#include "platform/LocaleClock.h"
#include "sim/Scenario.h"

namespace {

using namespace fm::cli;

int UsageError(const std::string& message) {
  std::cerr << "frostmark-cli: " << message << "\n\n" << UsageText();
  return kExitUsage;
}

// The options of report and dump; false with a message for anything else.
struct DeviceOptions {
  std::string simulate;
  ReportOptions report;
  DumpOptions dump;
};

bool ParseDeviceOptions(const std::string& command, const std::vector<std::string>& args,
                        DeviceOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--simulate" && has_value) {
      options.simulate = args[++i];
    } else if (command == "report" && arg == "--output" && has_value) {
      options.report.output = args[++i];
    } else if (command == "report" && arg == "--open") {
      options.report.open = true;
    } else if (command == "dump" && arg == "--json") {
      options.dump.json = true;
    } else {
      error = (arg == "--simulate" || arg == "--output")
                  ? arg + " needs a value"
                  : "unknown option \"" + arg + "\" for " + command;
      return false;
    }
  }
  return true;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("a command is required");
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const fm::TsiLang texts(fm::WorkerFrmTexts(), fm::kEnglish);

  if (command == "--help" && rest.empty()) {
    std::cout << UsageText();
    return kExitOk;
  }
  if (command == "--version" && rest.empty()) {
    std::cout << VersionText();
    return kExitOk;
  }
  if (command == "validate") {
    if (rest.empty()) return UsageError("validate needs at least one FILE");
    return RunValidate(rest, texts, std::cout);
  }
  if (command == "report" || command == "dump") {
    DeviceOptions options;
    std::string error;
    if (!ParseDeviceOptions(command, rest, options, error)) return UsageError(error);
    std::unique_ptr<fm::HidBus> bus;
    try {
      bus = OpenBus(options.simulate);
    } catch (const fm::ScenarioError& e) {
      std::cerr << "frostmark-cli: " << e.what() << '\n';
      return kExitUsage;
    }
    if (command == "report") return RunReport(*bus, options.report, std::cout, std::cerr);
    const fm::SystemLocaleClock clock;
    return RunDump(*bus, options.dump, texts, clock, std::cout, std::cerr);
  }
  return UsageError("unknown command \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (...) {
    std::cerr << "frostmark-cli: " << fm::ExceptionMessage(std::current_exception()) << '\n';
    return kExitSoftware;
  }
}
