// The command line of the desktop programs frostmark and frostmark-demo: their
// options table and the help and version texts made of it. Free of Qt, so that
// the manual pages are made from the same texts that --help prints.
#pragma once

#include <string>
#include <string_view>

#include "cmdline/OptionTable.h"

namespace fm {

// The desktop programs' exit status when no display can be reached (the
// command line's statuses are those of app/ResultCode.h).
inline constexpr int kExitNoDisplay = 69;
// Their status when --help or --version could not be written to standard
// output (closed, or a full disk), as frostmark-cli's.
inline constexpr int kExitOutputNotWritten = 74;

// The ids of the table's options.
enum GuiOptionId : int { kGuiLanguage, kGuiHelp, kGuiVersion };

// The options table, with program as the name getopt reports errors under.
cmdline::ProgramTable GuiTable(std::string_view program);

cmdline::HelpText GuiHelp();
cmdline::HelpText DemoHelp();
std::string GuiUsageText();
std::string DemoUsageText();
// "frostmark 1.0.129\n" for program "frostmark".
std::string GuiVersionText(const std::string& program);

}  // namespace fm
