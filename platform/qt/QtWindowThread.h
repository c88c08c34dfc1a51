// The window thread of the GUI: jobs run in the Qt event loop of the application.
#pragma once

#include "platform/WindowThread.h"

namespace fm {

class QtWindowThread final : public WindowThread {
 public:
  void Post(std::function<void()> job) override;
  bool IsWindowThread() const override;
};

}  // namespace fm
