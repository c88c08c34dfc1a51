// frostmark-cli as scripts use it: its output and exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;

// Runs frostmark-cli with the arguments (single-quoted for the shell) in dir.
CommandResult Cli(const std::vector<std::string>& args, const fs::path& dir) {
  std::string command = "cd '" + dir.string() + "' && '" FROSTMARK_CLI "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  return fm::test::RunCommand(command);
}

class CliTest : public ::testing::Test {
 protected:
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const fm::test::ScratchDir scratch;
  const fs::path& dir = scratch.path();
};

TEST_F(CliTest, ReportThenValidate) {
  const CommandResult report = Cli({"report", "--simulate", "builtin"}, dir);
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string name = report.out.substr(0, report.out.find('\n'));
  EXPECT_EQ(Files(), std::vector<std::string>{name});
  EXPECT_EQ(name.substr(name.size() - 4), ".pdf");

  std::ofstream(dir / "notes.txt") << "not a report";
  CommandResult validate = Cli({"validate", name}, dir);
  EXPECT_EQ(validate.status, 0);
  EXPECT_EQ(validate.out, name + ": Validation successfull!\n");
  validate = Cli({"validate", name, "notes.txt", "missing.pdf"}, dir);
  EXPECT_EQ(validate.status, 5);
  EXPECT_EQ(validate.out, name +
                              ": Validation successfull!\nnotes.txt: The report is invalid!\n"
                              "missing.pdf: The report is invalid!\n");
}

TEST_F(CliTest, ReportFailuresAndTheirStatuses) {
  std::ofstream(dir / "none.json") << R"({"devices": []})";
  std::ofstream(dir / "unstarted.json")
      << R"({"devices": [{"info": {"start_time": 1000, "first_reading_time": 999}}]})";
  std::ofstream(dir / "bad.json") << R"({"devices": [{"colour": "blue"}]})";
  fs::create_directory(dir / "taken.pdf");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"report", "--simulate", "none.json"},
       3,
       "Plug in the device before run or drag and drop the report for validation."},
      {{"report", "--simulate", "unstarted.json"}, 6, "The device was not started."},
      {{"report", "--simulate", "builtin", "--output", "taken.pdf"},
       7,
       "The report could not be saved to taken.pdf: Is a directory"},
      {{"report", "--simulate", "bad.json"}, 64, "colour"},
      {{"report", "--simulate"}, 64, "--simulate needs a value"},
      {{"report", "--json"}, 64, "unknown option"},
      {{"validate"}, 64, "validate needs at least one FILE"},
      {{"frobnicate"}, 64, "unknown command"},
      {{}, 64, "a command is required"},
  };
  for (const auto& c : cases) {
    const CommandResult run = Cli(c.args, dir);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"bad.json", "none.json", "taken.pdf", "unstarted.json"}));
  EXPECT_TRUE(fs::is_empty(dir / "taken.pdf"));
}

TEST_F(CliTest, HelpAndVersion) {
  const CommandResult help = Cli({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("frostmark-cli validate FILE..."), std::string::npos);
  const CommandResult version = Cli({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "frostmark-cli 1.0.129\n");
}

}  // namespace
