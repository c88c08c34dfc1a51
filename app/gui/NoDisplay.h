// A GUI program started where no window can be shown (over SSH, from a cron job
// or a service): one line that says so and names the command line that does the
// same job, and a documented exit status, instead of Qt's abort.
#pragma once

#include <QtGlobal>
#include <functional>
#include <string>

namespace fm {

// While it lives, a failure of Qt to reach a display (the fatal message of the
// application's construction) ends the process: with usage_status() when that
// is not 0 (it has said why), else with one line on stderr and kExitNoDisplay
// (cmdline/GuiUsage.h). Qt's other messages in that time are held back, and
// passed on as Qt would have printed them once the application exists: the
// one line replaces Qt's several.
class NoDisplayGuard {
 public:
  NoDisplayGuard(const char* program, std::function<int()> usage_status);
  ~NoDisplayGuard();
  NoDisplayGuard(const NoDisplayGuard&) = delete;
  NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};

// The line a program prints when it finds no display, e.g. "frostmark: no
// display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); to
// check a report without one: frostmark-cli validate FILE".
std::string NoDisplayMessage(const char* program);

}  // namespace fm
