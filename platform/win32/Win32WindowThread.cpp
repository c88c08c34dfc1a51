// The window thread's job queue, served through a message-only window.
#include "platform/win32/Win32WindowThread.h"

#include <stdexcept>
#include <utility>

namespace fm {
namespace {

// Post queues a job under the mutex, then posts kRunJobs; the creating thread's loop dispatches it
// to Procedure, which finds the object through the window's user data and lets RunPending empty
// the queue.
constexpr wchar_t kClassName[] = L"FrostmarkWindowThread";
constexpr UINT kRunJobs = WM_APP + 1;

}  // namespace

Win32WindowThread::Win32WindowThread() : thread_id_(::GetCurrentThreadId()) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Win32WindowThread::Procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  ::RegisterClassExW(&window_class);  // fails harmlessly when registered already
  window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, this);
  if (window_ == nullptr) throw std::runtime_error("cannot create the window thread's window");
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Must run on the window thread, as DestroyWindow fails on any other. Jobs still queued are
// dropped unrun.
Win32WindowThread::~Win32WindowThread() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
}

void Win32WindowThread::Post(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ::PostMessageW(window_, kRunJobs, 0, 0);
}

bool Win32WindowThread::IsWindowThread() const { return ::GetCurrentThreadId() == thread_id_; }

// One message drains the queue: with three jobs waiting, the first kRunJobs runs all three in
// order and the other two find nothing.
void Win32WindowThread::RunPending() {
  for (;;) {
    std::function<void()> job;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run outside the lock, so a job can call Post without deadlock; what it adds runs in this
    // same pass.
    job();
  }
}

LRESULT CALLBACK Win32WindowThread::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kRunJobs) {
    // Null before the constructor stores the pointer and after the destructor clears it.
    if (auto* self =
            reinterpret_cast<Win32WindowThread*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      self->RunPending();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

}  // namespace fm
