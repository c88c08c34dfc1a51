// The main of every test program: pins the time zone, the locale and the display
// before any test runs, so results never depend on the machine; and the user's
// data folder, so that a signing identity or trusted certificates of whoever
// runs the tests never sign or judge their reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
// The C runtime's zone; the system's own zone, which SystemLocaleClock follows
// there, is pinned by the test run (TZ for wine).
static int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
#endif

int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  setenv("LC_ALL", "C", 1);
  setenv("LANG", "C", 1);
  setenv("LANGUAGE", "", 1);  // Qt takes the interface language from it
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_DATA_HOME", "/nonexistent/frostmark-tests/data", 1);
  ::tzset();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
