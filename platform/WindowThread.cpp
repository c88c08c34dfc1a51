// Blocking hand-over of a job to the window thread.
#include "platform/WindowThread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace fm {

void Synchronize(WindowThread& window, const std::function<void()>& job) {
  if (window.IsWindowThread()) {
    job();
    return;
  }
  // Shared with the posted closure, which may outlive this frame only if the
  // window thread runs it after we stopped waiting (we never stop early).
  struct Handover {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::exception_ptr error;
  };
  auto handover = std::make_shared<Handover>();
  window.Post([handover, &job] {
    std::exception_ptr error;
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(handover->mutex);
    handover->error = error;
    handover->done = true;
    handover->done_cv.notify_one();
  });
  std::unique_lock lock(handover->mutex);
  handover->done_cv.wait(lock, [&] { return handover->done; });
  if (handover->error) std::rethrow_exception(handover->error);
}

}  // namespace fm
