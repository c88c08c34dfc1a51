// frostmark-cli report and dump through the real HID backend, under the
// virtual indicator: for the scenario in FROSTMARK_HIDRAW_SCENARIO they must
// give what --simulate gives for it (status, output, messages), and a report
// read this way carries no simulated-indicator mark. ctest runs each test once
// per scenario under scripts/with-virtual-indicator, each in a namespace of its
// own, since a virtual indicator that was unplugged stays so
// (tests/cli/CMakeLists.txt); without it the tests are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;

std::string Cli(const std::vector<std::string>& args) {
  std::string command = "'" FROSTMARK_CLI "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  return command;
}

bool MentionsSimulation(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("simulat") != std::string::npos;
}

class HidrawCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* given = std::getenv("FROSTMARK_HIDRAW_SCENARIO");
    if (std::getenv("FROSTMARK_VIRTUAL_INDICATOR") == nullptr || given == nullptr) {
      GTEST_SKIP() << "needs the virtual indicator: ctest -L hidraw";
    }
    scenario = given;
  }

  // Runs the shell command in the scratch folder.
  CommandResult Shell(const std::string& command) const {
    return fm::test::RunCommand("cd '" + scratch.path().string() + "' && " + command);
  }

  // The command with and without --simulate SCENARIO.
  std::pair<CommandResult, CommandResult> BothWays(std::vector<std::string> args) const {
    const CommandResult real = Shell(Cli(args));
    args.insert(args.begin() + 1, {"--simulate", scenario});
    const CommandResult simulated = Shell(Cli(args));
    return {real, simulated};
  }

  std::string scenario;
  const fm::test::ScratchDir scratch;
};

TEST_F(HidrawCliTest, DumpAsWithTheSimulator) {
  const auto [real, simulated] = BothWays({"dump", "--json"});
  EXPECT_NE(simulated.status, 64) << simulated.err;  // the scenario itself is usable
  EXPECT_EQ(real.status, simulated.status);
  EXPECT_EQ(real.out, simulated.out);
  EXPECT_EQ(real.err, simulated.err);
}

TEST_F(HidrawCliTest, ReportAsWithTheSimulatorButUnmarked) {
  const CommandResult real = Shell(Cli({"report", "--output", "real.pdf"}));
  const CommandResult simulated =
      Shell(Cli({"report", "--simulate", scenario, "--output", "simulated.pdf"}));
  EXPECT_NE(simulated.status, 64) << simulated.err;
  EXPECT_EQ(real.status, simulated.status);
  EXPECT_EQ(real.err, simulated.err);
  EXPECT_EQ(fs::exists(scratch / "real.pdf"), fs::exists(scratch / "simulated.pdf"));
  if (real.status != 0) return;

  EXPECT_EQ(Shell(Cli({"validate", "real.pdf"})).status, 0);
  const CommandResult text = Shell("pdftotext real.pdf - && pdfinfo real.pdf");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_FALSE(MentionsSimulation(text.out)) << text.out;

  // The data inside is the simulated report's, but for saying it is not simulated.
  ASSERT_EQ(Shell("pdfdetach -save 1 -o real.json real.pdf").status, 0);
  ASSERT_EQ(Shell("pdfdetach -save 1 -o simulated.json simulated.pdf").status, 0);
  auto real_data = nlohmann::ordered_json::parse(Shell("cat real.json").out);
  const auto simulated_data = nlohmann::ordered_json::parse(Shell("cat simulated.json").out);
  EXPECT_EQ(real_data["simulated"], false);
  EXPECT_EQ(simulated_data["simulated"], true);
  real_data["simulated"] = true;
  EXPECT_EQ(real_data, simulated_data);
}

}  // namespace
