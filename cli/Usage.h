// The command line's usage and version texts. The help text is the one source of
// the manual page.
#pragma once

#include <string>
#include <string_view>

namespace fm::cli {

std::string_view UsageText();
std::string VersionText();

}  // namespace fm::cli
