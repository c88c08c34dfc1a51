// The command line of the desktop programs frostmark and frostmark-demo: their
// options table and the help and version texts made of it. Free of Qt, so that
// the manual pages are made from the same texts that --help prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/OptionTable.h"

namespace fm {

// The desktop programs' exit statuses, as frostmark-cli's where they mean the same.
enum GuiExitStatus : int {
  kGuiExitOk = 0,       // the job ran; its result was shown in a message
  kGuiExitUsage = 64,   // the command line is wrong
  kExitNoDisplay = 69,  // no display can be reached
  // --help or --version could not be written to standard output (closed, or a full disk)
  kExitOutputNotWritten = 74,
};

// The options table, with program as the name getopt reports errors under.
cmdline::ProgramTable GuiTable(std::string_view program);

cmdline::HelpText GuiHelp();
cmdline::HelpText DemoHelp();
std::string GuiUsageText();
std::string DemoUsageText();
// "frostmark 1.0.129\n" for program "frostmark".
std::string GuiVersionText(const std::string& program);

}  // namespace fm
