// Reading the desktop programs' command line.
#include "cmdline/GuiCommandLine.h"

#include <string_view>

#include "cmdline/GuiUsage.h"

namespace fm {

InfoRequest FindInfoRequest(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return InfoRequest::kHelp;
    if (arg == "-V" || arg == "--version") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

bool ParseGuiCommandLine(const std::string& program, const std::vector<std::string>& args,
                         GuiCommandLine& line, std::string& error) {
  line = GuiCommandLine{};
  const auto on_option = [&](const cmdline::Option& option, const char* value) {
    switch (static_cast<GuiOptionId>(option.id)) {
      case kGuiLanguage:
        line.language = value;
        break;
      case kGuiPick:
        line.pick = true;
        break;
      case kGuiHelp:
        line.help = true;
        return false;
      case kGuiVersion:
        line.version = true;
        return false;
    }
    return true;
  };
  const auto on_operand = [&](const std::string& value) {
    line.reports.push_back(value);
    return true;
  };
  const cmdline::ScanResult scan = cmdline::ScanOptions(GuiTable(program), cmdline::kBeforeCommand,
                                                        args, 0, false, on_option, on_operand);
  error = scan.error;
  if (error.empty() && !line.help && !line.version && line.pick && !line.reports.empty())
    error = "--pick asks for the reports: it takes no REPORT";
  return error.empty();
}

}  // namespace fm
