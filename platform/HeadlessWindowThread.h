// The window thread of the headless front end and of the tests: the thread that
// calls Run() serves posted jobs until Quit() is called.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/WindowThread.h"

namespace fm {

class HeadlessWindowThread final : public WindowThread {
 public:
  // The thread that constructs the loop is its window thread.
  HeadlessWindowThread();

  void Post(std::function<void()> job) override;
  bool IsWindowThread() const override;

  // Serves jobs until Quit(); jobs posted before Quit() still run. An exception
  // that escapes a posted job propagates out of Run().
  void Run();
  // May be called from any thread, also from a job.
  void Quit();

 private:
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool quit_ = false;
};

}  // namespace fm
