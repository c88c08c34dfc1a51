// frostmark-cli report and dump through the real HID backend, under the
// virtual indicator: for the scenario in FROSTMARK_HIDRAW_SCENARIO they must
// give what --simulate gives for it (status, output, messages), and a report
// read this way carries no simulated-indicator mark. ctest runs each test once
// per scenario under scripts/with-virtual-indicator, each in a namespace of its
// own, since a virtual indicator that was unplugged stays so
// (tests/cli/CMakeLists.txt); without it the tests are skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the shell command in dir; its standard error is kept apart.
CliRun Shell(const std::string& command, const fs::path& dir) {
  const fs::path err_file = dir / ".stderr";
  const std::string line =
      "cd '" + dir.string() + "' && " + command + " 2>'" + err_file.string() + "'";
  CliRun run;
  FILE* pipe = ::popen(line.c_str(), "r");
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_file);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  fs::remove(err_file);
  return run;
}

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
    dir = fs::temp_directory_path() / ("frostmark-hidraw-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // The command with and without --simulate SCENARIO.
  std::pair<CliRun, CliRun> BothWays(std::vector<std::string> args) {
    const CliRun real = Shell(Cli(args), dir);
    args.insert(args.begin() + 1, {"--simulate", scenario});
    const CliRun simulated = Shell(Cli(args), dir);
    return {real, simulated};
  }

  std::string scenario;
  fs::path dir;
};

TEST_F(HidrawCliTest, DumpAsWithTheSimulator) {
  const auto [real, simulated] = BothWays({"dump", "--json"});
  EXPECT_NE(simulated.status, 64) << simulated.err;  // the scenario itself is usable
  EXPECT_EQ(real.status, simulated.status);
  EXPECT_EQ(real.out, simulated.out);
  EXPECT_EQ(real.err, simulated.err);
}

TEST_F(HidrawCliTest, ReportAsWithTheSimulatorButUnmarked) {
  const CliRun real = Shell(Cli({"report", "--output", "real.pdf"}), dir);
  const CliRun simulated =
      Shell(Cli({"report", "--simulate", scenario, "--output", "simulated.pdf"}), dir);
  EXPECT_NE(simulated.status, 64) << simulated.err;
  EXPECT_EQ(real.status, simulated.status);
  EXPECT_EQ(real.err, simulated.err);
  EXPECT_EQ(fs::exists(dir / "real.pdf"), fs::exists(dir / "simulated.pdf"));
  if (real.status != 0) return;

  EXPECT_EQ(Shell(Cli({"validate", "real.pdf"}), dir).status, 0);
  const CliRun text = Shell("pdftotext real.pdf - && pdfinfo real.pdf", dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_FALSE(MentionsSimulation(text.out)) << text.out;
}

}  // namespace
