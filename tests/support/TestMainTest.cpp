// The test main's promise to CTest: a suite whose set-up fails is red, never a
// row of skipped tests; a set-up that skips on purpose fails nothing. The probe's
// suites run in a child process, judged as CTest judges them (its status, and
// the "[  SKIPPED ]" pattern gtest_discover_tests gives every test).
#include <gtest/gtest.h>

#include <string>

#include "support/RunCommand.h"

namespace fm::test {
namespace {

CommandResult RunProbe(const std::string& filter) {
  return RunCommand(Quoted(FROSTMARK_SETUP_PROBE) + " --gtest_filter=" + Quoted(filter));
}

// CTest's mark of a skipped test, never written whole here: a failure that
// shows it, or the child's output, would make CTest count this test as skipped.
const std::string kSkipMark = std::string("[  SKIPPED") + " ]";

// The child's output as a failure shows it, its skip marks defused.
std::string Shown(std::string out) {
  for (std::size_t at = 0; (at = out.find(kSkipMark, at)) != std::string::npos;)
    out.replace(at, kSkipMark.size(), "[  skipped ]");
  return out;
}

TEST(TestMainTest, ASuiteWhoseSetUpFailsIsRedNotSkipped) {
  for (const char* suite : {"ThrowingSetUp", "FailingSetUp"}) {
    SCOPED_TRACE(suite);
    const CommandResult run = RunProbe(std::string(suite) + ".*");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out.find(kSkipMark), std::string::npos) << Shown(run.out);
    EXPECT_NE(run.out.find("[  FAILED  ] " + std::string(suite) + ".Runs"), std::string::npos)
        << Shown(run.out);
  }
}

// GoogleTest runs such a suite's tests or skips them, depending on its version;
// either way nothing failed.
TEST(TestMainTest, ASetUpThatSkipsIsNoFailure) {
  const CommandResult run = RunProbe("SkippingSetUp.*");
  EXPECT_EQ(run.status, 0) << Shown(run.out);
  EXPECT_EQ(run.out.find("[  FAILED  ]"), std::string::npos) << Shown(run.out);
}

}  // namespace
}  // namespace fm::test
