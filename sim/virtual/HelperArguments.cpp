// Reading the helper's command line.
#include "sim/virtual/HelperArguments.h"

#include <algorithm>
#include <iostream>

namespace fm {

// Turns the argument list into option values and one scenario, stopping at the first usage error;
// a returned status tells the caller to exit, an empty one to go on.
std::optional<std::string> HelperArguments::Value(std::string_view option) const {
  const auto found = values.find(option);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

int HelperUsage(const std::string& message, const char* help) {
  std::cerr << "frostmark-virtual-indicator: " << message << "\n" << help;
  return kHelperUsage;
}

std::optional<int> ReadHelperArguments(const std::vector<std::string>& args,
                                       const std::vector<std::string_view>& options,
                                       const std::vector<std::string_view>& required,
                                       const char* help, HelperArguments& out) {
  bool scenario = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << help;
      return 0;
    }
    if (std::find(options.begin(), options.end(), arg) != options.end()) {
      if (i + 1 >= args.size()) return HelperUsage(arg + " needs a value", help);
      // Takes the next argument whatever it looks like, so "--sys --dev" stores "--dev" under
      // "--sys". An option given twice keeps its last value.
      out.values[arg] = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return HelperUsage("unknown option " + arg, help);
    } else if (scenario) {
      return HelperUsage("one scenario only", help);
    } else {
      // An empty argument is no option, so it too counts as the scenario.
      out.scenario = arg;
      scenario = true;
    }
  }
  if (!scenario) return HelperUsage("no scenario", help);
  // Checked only after the loop, since an option may also follow the scenario.
  for (const std::string_view option : required) {
    if (!out.Value(option)) return HelperUsage("no " + std::string(option), help);
  }
  return std::nullopt;
}

}  // namespace fm
