// The command line of frostmark and frostmark-demo: [--language en|ru] [--pick]
// [-h | --help] [-V | --version] [REPORT...], read by the options table's parser
// (cmdline/GuiUsage.h) after the toolkit has taken its own options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fm {

struct GuiCommandLine {
  bool help = false;
  bool version = false;
  bool pick = false;                    // ask for the reports with the open-file dialog
  std::optional<std::string> language;  // --language's value, as given
  std::vector<std::string> reports;     // the reports to validate (the bytes given)
};

// -h/--help or -V/--version before any "--", looked for before the window
// system is started (a toolkit may need a display for that): the words
// themselves, in args (argv without the program name).
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest FindInfoRequest(const std::vector<std::string>& args);

// Parses the arguments (argv without the program name) the toolkit left. False
// with a one-line message for anything else than the synopsis: an unknown
// option, a missing value, a language other than en or ru, --pick with a
// REPORT.
bool ParseGuiCommandLine(const std::string& program, const std::vector<std::string>& args,
                         GuiCommandLine& line, std::string& error);

}  // namespace fm
