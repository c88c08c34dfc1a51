// frostmark-cli's output as scripts meet it: nothing lost without a status
// (a full disk, a closed pipe), nothing left behind by a report for standard
// output, and the saved path printed as the exact bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VirtualIndicator.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;
using fm::test::Quoted;
using fm::test::RunCommand;

class OutputTest : public ::testing::Test {
 protected:
  // "cd DIR && TMPDIR=... XDG_DATA_HOME=... frostmark-cli ARGS", ready for
  // redirections.
  // before: words ahead of the program (WithVirtualIndicator).
  std::string Cli(const std::string& args, const std::string& before = "") const {
    return "cd " + Quoted(dir.string()) + " && TMPDIR=" + Quoted(tmp.string()) +
           " XDG_DATA_HOME=" + Quoted((scratch / "data").string()) + " " + before +
           Quoted(FROSTMARK_CLI) + " " + args;
  }
  const fm::test::ScratchDir scratch;
  const fs::path dir = scratch / "work";
  const fs::path tmp = scratch / "tmp";
  void SetUp() override {
    fs::create_directory(dir);
    fs::create_directory(tmp);
  }
};

// Every command that prints, to a full disk and to a closed standard output.
TEST_F(OutputTest, OutputThatCannotBeWrittenIsStatus74) {
  ASSERT_EQ(RunCommand(Cli("report --simulate builtin -o good.pdf")).status, 0);
  ASSERT_EQ(RunCommand(Cli("signing create --subject CN=Output --days 30 >/dev/null")).status, 0);
  for (const char* args :
       {"validate good.pdf", "validate --json good.pdf", "dump --simulate builtin",
        "dump --simulate builtin --json", "--help", "report --help", "help", "help dump",
        "--version", "signing show", "signing export-certificate", "report --simulate builtin -o -",
        "report --simulate builtin -o new.pdf"}) {
    SCOPED_TRACE(args);
    const CommandResult full = RunCommand(Cli(args) + " >/dev/full");
    fs::remove(dir / "new.pdf");
    EXPECT_EQ(full.status, 74);
    // With an identity set up, a simulated report once saved says why it is
    // unsigned.
    const std::string unsigned_note =
        std::string(args) == "report --simulate builtin -o new.pdf"
            ? "frostmark-cli: The report is not signed: it was made from a simulated indicator, "
              "not a measurement.\n"
            : "";
    EXPECT_EQ(full.err, unsigned_note +
                            "frostmark-cli: cannot write to standard output: No space left on "
                            "device\n");
    const CommandResult closed = RunCommand(Cli(args) + " >&-");
    EXPECT_EQ(closed.status, 74);
    EXPECT_NE(closed.err.find("frostmark-cli: cannot write to standard output: "),
              std::string::npos)
        << closed.err;
    fs::remove(dir / "new.pdf");
  }
  // An invalid report is still told on stderr, but the lost verdict decides.
  EXPECT_EQ(RunCommand(Cli("validate missing.pdf >/dev/full")).status, 74);
  EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(OutputTest, AReportForStandardOutputLeavesNothingBehind) {
  // A reader that stops after 100 bytes: the report is larger than a pipe holds.
  const CommandResult head =
      RunCommand("{ " + Cli("report --simulate builtin -o -") + "; echo $? >" +
                 Quoted((scratch / "status").string()) + "; } | head -c 100");
  EXPECT_EQ(head.out.substr(0, 5), "%PDF-");
  EXPECT_EQ(head.out.size(), 100u);
  std::ifstream status(scratch / "status");
  int code = -1;
  status >> code;
  EXPECT_EQ(code, 74);
  EXPECT_NE(head.err.find("cannot write to standard output: Broken pipe"), std::string::npos)
      << head.err;
  EXPECT_TRUE(fs::is_empty(tmp));

  // Ended by a signal while it reads a slow indicator, on its way to standard
  // output or to a file: neither its folder nor TMPDIR holds anything of it.
  std::ofstream(dir / "slow.json") << R"({"devices": [{"reply_delay_ms": 200}]})";
  // (A shell starts a background command with SIGINT and SIGQUIT ignored, so
  // TERM and HUP stand for the signals that end it.)
  for (const char* output : {"-", "out.pdf"}) {
    for (const char* signal : {"TERM", "HUP"}) {
      SCOPED_TRACE(std::string(signal) + " -o " + output);
      // The signal comes once the transport thread runs, i.e. during the reading.
      const CommandResult killed =
          RunCommand(Cli("report --simulate slow.json -o " + std::string(output) +
                         " >/dev/null & pid=$!; "
                         "while [ \"$(ls /proc/$pid/task 2>/dev/null | wc -l)\" -lt 3 ] && "
                         "kill -0 $pid 2>/dev/null; do :; done; kill -") +
                     signal + " $pid; wait $pid; echo $?");
      EXPECT_NE(killed.out, "0\n") << "ended before the signal came";
      EXPECT_TRUE(fs::is_empty(tmp));
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(dir)) {
        left.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(left, std::vector<std::string>{"slow.json"});
    }
  }

  // The report goes from memory to standard output: a temporary folder that is
  // not there is never needed.
  const CommandResult missing = RunCommand(
      "cd " + Quoted(dir.string()) + " && TMPDIR=" + Quoted((scratch / "gone").string()) + " " +
      Quoted(FROSTMARK_CLI) + " report --simulate builtin -o -");
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.out.substr(0, 5), "%PDF-");
  EXPECT_FALSE(fs::exists(scratch / "gone"));
}

// A signing identity that cannot be used ends the command before anything is
// written: the report that would have been replaced stays as it was, and
// standard output gets no unsigned report.
TEST_F(OutputTest, AFailedSigningLeavesTheTargetAsItWas) {
  const fs::path signing = scratch / "data" / "frostmark" / "signing";
  ASSERT_EQ(RunCommand(Cli("signing create --subject CN=Output --days 30 >/dev/null")).status, 0);
  std::ofstream(signing / "identity.pem", std::ios::trunc)
      << "-----BEGIN PRIVATE KEY-----\nbroken\n";
  std::ofstream(dir / "old.pdf") << "the old report";
  for (const char* output : {"old.pdf", "-"}) {
    SCOPED_TRACE(output);
    // A real indicator to the program: a simulated one's report is not signed.
    const CommandResult run = RunCommand(
        Cli("report --force -o " + std::string(output), fm::test::WithVirtualIndicator()));
    if (run.status == fm::test::kNoVirtualIndicator) GTEST_SKIP() << run.err;
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_NE(run.err.find("cannot sign"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::ifstream old(dir / "old.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old report");
  }
  EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(OutputTest, TheSavedPathWorksInAScript) {
  // Printed to a pipe as the exact bytes: what a script passes on names the file.
  for (const std::string name : {"back\\slash.pdf", "tab\there.pdf", "line\nbreak.pdf"}) {
    SCOPED_TRACE(name);
    const CommandResult run =
        RunCommand("cd " + Quoted(dir.string()) + " && f=$(" + Quoted(FROSTMARK_CLI) +
                   " report --simulate builtin -o " + Quoted(name) + ") && " +
                   Quoted(FROSTMARK_CLI) + " validate --quiet \"$f\" && printf %s \"$f\"");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, name);
  }
}

TEST_F(OutputTest, ASaveThroughALinkWritesTheFileItNames) {
  std::ofstream(dir / "target.pdf") << "old";
  fs::create_symlink("target.pdf", dir / "link.pdf");
  fs::create_symlink("nowhere.pdf", dir / "dangling.pdf");
  const CommandResult refused = RunCommand(Cli("report --simulate builtin -o link.pdf"));
  EXPECT_EQ(refused.status, 7);
  EXPECT_NE(refused.err.find("link.pdf: File exists"), std::string::npos) << refused.err;
  const CommandResult forced = RunCommand(Cli("report --simulate builtin --force -o link.pdf"));
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "link.pdf\n");
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(RunCommand(Cli("validate --quiet target.pdf")).status, 0);
  const CommandResult dangling =
      RunCommand(Cli("report --simulate builtin --force -o dangling.pdf"));
  EXPECT_EQ(dangling.status, 7);
  EXPECT_NE(dangling.err.find("dangling.pdf: Broken symbolic link to nowhere.pdf"),
            std::string::npos)
      << dangling.err;
  EXPECT_FALSE(fs::exists(dir / "nowhere.pdf"));
}

}  // namespace
