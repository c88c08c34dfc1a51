// Reading the GUI programs' command line.
#include "app/gui/GuiCommandLine.h"

#include <optional>
#include <string_view>

#include "app/Language.h"
#include "cmdline/GuiUsage.h"

namespace fm {

// Reads the command line in stages around Qt's start. FindInfoRequest scans the raw words,
// SplitAtEndOfOptions keeps "--" and what follows out of Qt's reach, and ParseGuiCommandLine reads
// what Qt left, joined with that rest.
InfoRequest FindInfoRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return InfoRequest::kHelp;
    if (arg == "-V" || arg == "--version") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

QtArguments SplitAtEndOfOptions(int argc, char** argv) {
  QtArguments arguments;
  int end = 1;
  while (end < argc && std::string_view(argv[end]) != "--") ++end;
  arguments.qt.assign(argv, argv + end);
  arguments.qt.push_back(nullptr);
  // The count leaves out the null pointer: "frostmark -style x -- a" gives 3, with "--" and "a" in
  // rest.
  arguments.qt_count = end;
  arguments.rest.assign(argv + end, argv + argc);
  return arguments;
}

bool ParseGuiCommandLine(const std::string& program, const std::vector<std::string>& args,
                         GuiCommandLine& line, std::string& error) {
  line = GuiCommandLine{};
  std::optional<std::string> language;
  std::size_t operands = 0;
  const auto on_option = [&](const cmdline::Option& option, const char* value) {
    switch (static_cast<GuiOptionId>(option.id)) {
      case kGuiLanguage:
        language = value;
        break;
      case kGuiHelp:
        line.help = true;
        // False with error still empty is no failure: the check for help and version below returns
        // true, before any language is chosen.
        return false;
      case kGuiVersion:
        line.version = true;
        return false;
    }
    return true;
  };
  const auto on_operand = [&](const std::string& value) {
    if (++operands > 1) {
      error = "unexpected operand '" + value + "': one REPORT at most";
      return false;
    }
    line.report = value;
    return true;
  };
  const cmdline::ScanResult scan = cmdline::ScanOptions(GuiTable(program), cmdline::kBeforeCommand,
                                                        args, 0, false, on_option, on_operand);
  if (!scan.error.empty()) error = scan.error;
  // This tests the caller's string, which on_operand also writes to, so error must be empty on
  // entry or a good command line fails.
  if (!error.empty()) return false;
  if (line.help || line.version) return true;
  const std::optional<int> chosen = ChooseLanguage(language);
  if (!chosen) {
    error = "--language is en or ru";
    return false;
  }
  line.language = *chosen;
  return true;
}

}  // namespace fm
