// frostmark-cli: the program's jobs without a display, for scripts and servers.
#include <iostream>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "cli/CommandValidate.h"
#include "cli/Usage.h"

namespace {

int UsageError(const std::string& message) {
  std::cerr << "frostmark-cli: " << message << "\n\n" << fm::cli::UsageText();
  return fm::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("a command is required");
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const fm::TsiLang texts(fm::WorkerFrmTexts(), fm::kEnglish);

  if (command == "--help" && rest.empty()) {
    std::cout << fm::cli::UsageText();
    return fm::cli::kExitOk;
  }
  if (command == "--version" && rest.empty()) {
    std::cout << fm::cli::VersionText();
    return fm::cli::kExitOk;
  }
  if (command == "validate") {
    if (rest.empty()) return UsageError("validate needs at least one FILE");
    return fm::cli::RunValidate(rest, texts, std::cout);
  }
  return UsageError("unknown command \"" + command + "\"");
}
