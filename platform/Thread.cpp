// TThread on std::thread, joined by its owner.
#include "platform/Thread.h"

namespace fm {

TThread::TThread(WindowThread* window) : window_(window) {}

TThread::~TThread() {
  Terminate();
  WaitFor();
}

void TThread::Start() { thread_ = std::thread(&TThread::Run, this); }

void TThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TThread::Synchronize(const std::function<void()>& job) {
  if (window_ != nullptr) {
    fm::Synchronize(*window_, job);
  } else {
    job();
  }
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    // An error that reaches Execute ends the job; the owner may inspect it.
    fatal_ = std::current_exception();
  }
  if (OnTerminate) {
    try {
      Synchronize(OnTerminate);
    } catch (...) {
      if (!fatal_) fatal_ = std::current_exception();
    }
  }
}

}  // namespace fm
