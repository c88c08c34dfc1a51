// The hand-over of jobs to the window thread: a worker posts a job, waits for it
// to run there, and gets back any exception the job raised.
// Seam: HeadlessWindowThread here, backends in platform/qt/, platform/win32/.
#pragma once

#include <functional>

namespace fm {

// Where window-thread jobs run. GUI: the Qt event loop. Command line and tests:
// HeadlessWindowThread (platform/HeadlessWindowThread.h), a plain queue served by the main thread.
class WindowThread {
 public:
  virtual ~WindowThread() = default;

  // Queues job to run on the window thread and returns at once.
  virtual void Post(std::function<void()> job) = 0;

  // True when called on the window thread itself.
  virtual bool IsWindowThread() const = 0;
};

// Runs job on the window thread and waits until it has returned. An exception the
// job raises is raised again here, in the caller. Called from the window thread
// itself it runs the job directly (waiting for itself would never return).
void Synchronize(WindowThread& window, const std::function<void()>& job);

}  // namespace fm
