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
// One command's help (validate, report, dump, signing): its synopsis, what it
// does, its options and the exit statuses; the whole help for help or none.
std::string CommandUsageText(const CliCommand* command);
std::string VersionText();

// Each command's piece of the help, as its row in the table names it.
std::string ValidateDescription();
std::string ReportDescription();
std::string DumpDescription();
std::string SigningDescription();
std::string TimestampDescription();
std::string HelpDescription();

// help [COMMAND] (and --help): prints the help of the topic, or the whole.
int HelpCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
