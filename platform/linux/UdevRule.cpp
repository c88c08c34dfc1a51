// Looking for the udev rule where udev looks for rules.
#include "platform/linux/UdevRule.h"

namespace fm {

std::vector<std::filesystem::path> UdevRuleFolders() {
  return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
          "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

bool UdevRuleInstalled(const std::vector<std::filesystem::path>& folders) {
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path rule = folder / "70-frostmark.rules";
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(rule, error);
    if (error || !std::filesystem::exists(status)) continue;
    // udev takes the first file of the name, whatever it holds.
    if (std::filesystem::is_symlink(status) &&
        std::filesystem::read_symlink(rule, error) == "/dev/null") {
      return false;
    }
    return std::filesystem::is_regular_file(rule, error) &&
           std::filesystem::file_size(rule, error) > 0 && !error;
  }
  return false;
}

}  // namespace fm
