// Reading the desktop programs' command line.
#include "cmdline/GuiCommandLine.h"

#include <string_view>

#include "cmdline/GuiUsage.h"

namespace fm {

// The first matching word wins: "--pick -V -h" gives kVersion. Words are compared whole, so
// "--hel" or "-hV" is not found here and is left to the parser.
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
  // Clears what an earlier parse left, since options that are not given store nothing.
  line = GuiCommandLine{};
  error = cmdline::Parse(GuiTable(program), cmdline::kBeforeCommand, args, 0, line);
  return error.empty();
}

}  // namespace fm
