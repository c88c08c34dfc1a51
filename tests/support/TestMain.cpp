// The main of every test program: pins the time zone, the locale and the display
// before any test runs, so results never depend on the machine; and the user's
// data folder, so that a signing identity or trusted certificates of whoever
// runs the tests never sign or judge their reports. A suite whose set-up fails
// fails each of its tests: GoogleTest would mark them skipped, and CTest's skip
// pattern would then count a broken fixture as a machine that cannot run them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
// The C runtime's zone; the system's own zone, which SystemLocaleClock follows
// there, is pinned by the test run (TZ for wine).
static int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
#endif

namespace {

// GoogleTest marks every test of a suite skipped when its SetUpTestSuite threw or
// failed an assertion; a failure recorded as each test starts makes it red.
// A set-up that skips on purpose (GTEST_SKIP) leaves its tests skipped.
class FailedSetUpFailsEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    if (suite != nullptr && suite->ad_hoc_test_result().Failed())
      ADD_FAILURE() << "the set-up of " << info.test_suite_name() << " failed (see above)";
  }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  setenv("LC_ALL", "C", 1);
  setenv("LANG", "C", 1);
  setenv("LANGUAGE", "", 1);  // Qt takes the interface language from it
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_DATA_HOME", "/nonexistent/frostmark-tests/data", 1);
  ::tzset();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailedSetUpFailsEachTest);
  return RUN_ALL_TESTS();
}
