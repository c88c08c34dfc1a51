// Whether this program's udev rule (70-frostmark.rules) is in force: Linux's
// answer behind platform/DeviceAccess.h.
#pragma once

#include <filesystem>
#include <vector>

namespace fm {

// The folders udev reads rules from, the ones that override others first.
std::vector<std::filesystem::path> UdevRuleFolders();

// True when the first 70-frostmark.rules udev would take from folders is a
// non-empty file: a link to /dev/null or an empty file in an earlier folder
// switches the packaged one off, as udev does.
bool UdevRuleInstalled(const std::vector<std::filesystem::path>& folders = UdevRuleFolders());

}  // namespace fm
