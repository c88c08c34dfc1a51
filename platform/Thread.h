// TThread: a thread object with a job (Execute), a termination request, a
// hand-over to the window thread and a termination handler that runs there.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "platform/WindowThread.h"

namespace fm {

class TThread {
 public:
  explicit TThread(WindowThread* window);
  // Asks the thread to end and joins it. A derived class whose Execute uses its
  // own members must do the same in its own destructor: by the time this one
  // runs, those members are gone. The owner must not destroy the object on the
  // window thread while Execute may still wait for a window-thread job.
  virtual ~TThread();

  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts the thread. Called by the creator once the derived object is fully
  // built (a thread started from the base constructor could see it half made).
  void Start();

  // Requests the end; Execute polls Terminated().
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }

  // Waits until the thread has ended (after its termination handler ran).
  void WaitFor();

  // Runs on the window thread after Execute returned; the thread waits for it.
  // Without a window thread it runs on the thread itself.
  std::function<void()> OnTerminate;

  // The exception that escaped Execute, if any.
  std::exception_ptr FatalException() const { return fatal_; }

 protected:
  virtual void Execute() = 0;

  // Runs job on the window thread and waits for it (see fm::Synchronize); without
  // a window thread the job runs here.
  void Synchronize(const std::function<void()>& job);

 private:
  void Run();

  WindowThread* window_;
  std::atomic<bool> terminated_{false};
  std::exception_ptr fatal_;
  std::thread thread_;
};

}  // namespace fm
