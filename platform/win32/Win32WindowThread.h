// The window thread of the Windows front end: jobs handed over from other
// threads run inside the thread's message loop, also while a dialog or message
// box runs its own.
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <deque>
#include <functional>
#include <mutex>

#include "platform/WindowThread.h"

namespace fm {

class Win32WindowThread final : public WindowThread {
 public:
  // Made on the thread that runs the message loop; that thread is the window thread.
  Win32WindowThread();
  ~Win32WindowThread() override;
  Win32WindowThread(const Win32WindowThread&) = delete;
  Win32WindowThread& operator=(const Win32WindowThread&) = delete;

  void Post(std::function<void()> job) override;
  bool IsWindowThread() const override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  void RunPending();

  const DWORD thread_id_;
  // A message-only window: modal loops dispatch its messages, where they would
  // drop messages posted to the thread itself.
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace fm
