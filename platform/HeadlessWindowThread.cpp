// A minimal event loop standing in for the GUI's window loop.
#include "platform/HeadlessWindowThread.h"

namespace fm {

HeadlessWindowThread::HeadlessWindowThread() : owner_(std::this_thread::get_id()) {}

void HeadlessWindowThread::Post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  wake_.notify_one();
}

bool HeadlessWindowThread::IsWindowThread() const { return std::this_thread::get_id() == owner_; }

void HeadlessWindowThread::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
      if (jobs_.empty()) {
        quit_ = false;  // the loop can be run again
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void HeadlessWindowThread::Quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_one();
}

}  // namespace fm
