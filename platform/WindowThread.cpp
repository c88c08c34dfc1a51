// Blocking hand-over of a job to the window thread.
#include "platform/WindowThread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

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
    handover->error = std::move(error);
    handover->done = true;
    handover->done_cv.notify_one();
  });
  std::unique_lock lock(handover->mutex);
  handover->done_cv.wait(lock, [&] { return handover->done; });
  // Taken out of the hand-over, the error ends its life on this thread, which
  // catches it: the window thread keeps no share of it. (The runtime counts the
  // shares in code the thread sanitizer does not see.)
  if (handover->error) std::rethrow_exception(std::exchange(handover->error, nullptr));
}

}  // namespace fm
