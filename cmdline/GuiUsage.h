// The command-line help and version texts of the desktop programs frostmark and
// frostmark-demo. Free of Qt, so that the manual pages are made from the same
// texts that --help prints.
#pragma once

#include <string>

namespace fm {

// The desktop programs' exit status when no display can be reached (the
// command line's statuses are those of app/ResultCode.h).
inline constexpr int kExitNoDisplay = 69;

std::string GuiUsageText();
std::string DemoUsageText();
// "frostmark 1.0.129\n" for program "frostmark".
std::string GuiVersionText(const std::string& program);

}  // namespace fm
