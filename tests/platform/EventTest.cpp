// Manual-reset events and the blocking hand-over to the window thread.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/Event.h"
#include "platform/HeadlessWindowThread.h"
#include "platform/Thread.h"

namespace fm {
namespace {

// Exercises waiting and cross-thread calls with real threads. In the event test a second thread
// releases the waiter; the other tests run a HeadlessWindowThread loop on the test's own thread
// while a worker hands it code. Run blocks the test until Quit is called, so the worker's path has
// to lead to that call.
TEST(TEvent, TimesOutUntilSetAndStaysSetUntilReset) {
  TEvent event;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event.WaitFor(50), TWaitResult::wrTimeout);
  // Leaves 5 ms of slack below the 50 asked for, so a slightly early wake does not fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.SetEvent();
  });
  EXPECT_EQ(event.WaitFor(TEvent::kInfinite), TWaitResult::wrSignaled);
  setter.join();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);  // manual reset: still set
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(Synchronize, RunsOnTheWindowThreadAndRaisesItsErrorInTheCaller) {
  HeadlessWindowThread loop;
  const auto window_id = std::this_thread::get_id();
  std::thread::id ran_on;
  bool caught = false;
  std::thread worker([&] {
    Synchronize(loop, [&] { ran_on = std::this_thread::get_id(); });
    try {
      Synchronize(loop, [] { throw std::runtime_error("from the window thread"); });
    } catch (const std::runtime_error& e) {
      caught = std::string(e.what()) == "from the window thread";
    }
    loop.Quit();
  });
  loop.Run();
  // ran_on and caught are plain variables: the join orders the other thread's writes before the
  // reads below.
  worker.join();
  EXPECT_EQ(ran_on, window_id);
  EXPECT_TRUE(caught);
}

class Job final : public TThread {
 public:
  Job(WindowThread* window, std::function<void()> body) : TThread(window), body_(std::move(body)) {}
  // Waits here because Execute uses body_, which is destroyed as soon as this destructor body
  // ends.
  ~Job() override { WaitFor(); }

 protected:
  void Execute() override { body_(); }

 private:
  std::function<void()> body_;
};

TEST(TThread, TerminationHandlerRunsOnTheWindowThreadAndErrorsAreKept) {
  HeadlessWindowThread loop;
  const auto window_id = std::this_thread::get_id();
  std::thread::id handler_on;
  Job job(&loop, [] { throw std::runtime_error("job failed"); });
  job.OnTerminate = [&] {
    handler_on = std::this_thread::get_id();
    loop.Quit();
  };
  job.Start();
  loop.Run();
  job.WaitFor();
  EXPECT_EQ(handler_on, window_id);
  // Stops the test on a null pointer, which rethrow_exception must not be given.
  ASSERT_TRUE(job.FatalException());
  EXPECT_THROW(std::rethrow_exception(job.FatalException()), std::runtime_error);
}

}  // namespace
}  // namespace fm
