// The command line's usage and version texts. The help text is the one source of
// the manual page.
#pragma once

#include <string>

#include "cli/Options.h"

namespace fm::cli {

// The whole program's help: every command, option and exit status; in pieces
// for the manual page.
cmdline::HelpText UsageHelp();
std::string UsageText();
// One command's help (validate, report, dump): its synopsis, what it does, its
// options and the exit statuses; the whole help for any other.
std::string CommandUsageText(Command command);
std::string VersionText();

}  // namespace fm::cli
