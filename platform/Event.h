// TEvent: a manual-reset event with timed waits, shared by two threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace fm {

enum class TWaitResult { wrSignaled, wrTimeout };

class TEvent {
 public:
  // A manual-reset event, non-signalled at construction.
  TEvent() = default;

  // Signalled stays signalled until ResetEvent; every waiter wakes.
  void SetEvent();
  void ResetEvent();

  // Waits until signalled or until timeout_ms have passed. kInfinite waits forever.
  TWaitResult WaitFor(std::uint32_t timeout_ms);
  static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

}  // namespace fm
