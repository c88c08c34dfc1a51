// The command line of the virtual indicator's helper program, the same on
// every platform: options that each take a value ("--traffic FILE"), -h or
// --help, and one SCENARIO.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

inline constexpr int kHelperUsage = 64;

struct HelperArguments {
  std::map<std::string, std::string, std::less<>> values;  // "--traffic" -> "FILE"
  std::string scenario;

  std::optional<std::string> Value(std::string_view option) const;
};

// Reads args (without the program's name): the options named (each taking a
// value; those in required must be given) and the scenario. Returns the status
// to end with once the help (0) or a usage error and the help (kHelperUsage)
// is printed, or nothing when the program goes on with out.
std::optional<int> ReadHelperArguments(const std::vector<std::string>& args,
                                       const std::vector<std::string_view>& options,
                                       const std::vector<std::string_view>& required,
                                       const char* help, HelperArguments& out);

// Prints "frostmark-virtual-indicator: MESSAGE" and the help on stderr;
// returns kHelperUsage.
int HelperUsage(const std::string& message, const char* help);

}  // namespace fm
