// Manual-reset event on a mutex and a condition variable.
#include "platform/Event.h"

#include <chrono>

namespace fm {

void TEvent::SetEvent() {
  std::lock_guard lock(mutex_);
  // The flag changes under the mutex, so a waiter cannot miss it between its check and its sleep.
  signalled_ = true;
  cv_.notify_all();
}

void TEvent::ResetEvent() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

TWaitResult TEvent::WaitFor(std::uint32_t timeout_ms) {
  std::unique_lock lock(mutex_);
  if (timeout_ms == kInfinite) {
    cv_.wait(lock, [&] { return signalled_; });
    return TWaitResult::wrSignaled;
  }
  // The flag is tested before sleeping, so a timeout of 0 only polls it; a successful wait leaves
  // it set.
  const bool signalled =
      cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return signalled_; });
  return signalled ? TWaitResult::wrSignaled : TWaitResult::wrTimeout;
}

}  // namespace fm
