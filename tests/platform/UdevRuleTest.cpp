// Whether the udev rule is in force, in folders of our own standing for udev's
// (/etc first, then /run, then the packaged ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/UdevRule.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

TEST(UdevRuleInstalled, TheFirstRuleOfTheNameDecides) {
  const char* const kRule = "SUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n";
  const struct {
    const char* machine;
    const char* etc;       // what /etc holds: null nothing, "" an empty file, "->/dev/null" a mask
    const char* packaged;  // what /usr/lib holds
    bool installed;
  } cases[] = {
      {"no rule anywhere", nullptr, nullptr, false},
      {"the packaged rule", nullptr, kRule, true},
      {"a local copy only", kRule, nullptr, true},
      {"the packaged rule masked by a link to /dev/null", "->/dev/null", kRule, false},
      {"the packaged rule masked by an empty file", "", kRule, false},
      {"a local rule overriding the packaged one", kRule, kRule, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    const test::ScratchDir root;
    const fs::path etc = root / "etc", lib = root / "lib";
    fs::create_directories(etc);
    fs::create_directories(lib);
    if (c.etc && std::string(c.etc) == "->/dev/null") {
      fs::create_symlink("/dev/null", etc / "70-frostmark.rules");
    } else if (c.etc) {
      std::ofstream(etc / "70-frostmark.rules") << c.etc;
    }
    if (c.packaged) std::ofstream(lib / "70-frostmark.rules") << c.packaged;
    EXPECT_EQ(UdevRuleInstalled({etc, root / "missing", lib}), c.installed);
  }
  EXPECT_FALSE(UdevRuleFolders().empty());
}

}  // namespace
}  // namespace fm
