// Linux: the data folders follow XDG_DATA_HOME.
#include "support/ScratchUserData.h"

#include <cstdlib>

namespace fm::test {

ScratchUserData::ScratchUserData(const std::filesystem::path& folder) {
  const char* value = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned; nullopt records that
  // the variable was unset, as distinct from empty.
  saved_.push_back({"XDG_DATA_HOME", value ? std::optional<std::string>(value) : std::nullopt});
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

ScratchUserData::~ScratchUserData() {
  for (const auto& [name, value] : saved_) {
    // A variable that was unset before is removed again, not left behind as an empty string.
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

bool ScratchUserData::Possible() { return true; }

}  // namespace fm::test
