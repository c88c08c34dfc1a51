// A desktop of its own for the tests that need a real window manager: Xvfb on a
// free display number with icewm on it, ended again when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/ScratchDir.h"

namespace fm::test {

class VirtualDesktop {
 public:
  // Starts Xvfb (1024 x 768) and icewm (and its background painter) with a plain desktop colour and
  // points DISPLAY at it; Ready() tells whether both came up.
  VirtualDesktop();
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // The programs it needs that are not installed, "" when all are.
  static std::string Missing();

  bool Ready() const { return ready_; }
  // Why it is not ready.
  const std::string& Problem() const { return problem_; }
  const std::string& Display() const { return display_; }

  // The desktop's colour, as the root window shows it where no window is.
  static constexpr unsigned kBackground = 0x3c6e9c;

 private:
  const ScratchDir home_;  // removed after the programs above stopped
  std::string display_;
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  pid_t background_ = -1;  // icewmbg paints the desktop colour
  bool ready_ = false;
  std::string problem_;
};

}  // namespace fm::test
