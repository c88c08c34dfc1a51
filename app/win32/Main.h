// TWorkerFrm on Windows: the main window, a 76 x 76 borderless layered window
// whose cream ground is see-through (so it shows as a white disc) with the busy
// ring turning on it. Its making starts the job; the job's end closes it.
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include "app/BusyRing.h"
#include "app/Job.h"

namespace fm {

class TWorkerFrm {
 public:
  // Creates the window centred on the desktop (not shown yet) and starts the job.
  explicit TWorkerFrm(Job& job);
  ~TWorkerFrm();
  TWorkerFrm(const TWorkerFrm&) = delete;
  TWorkerFrm& operator=(const TWorkerFrm&) = delete;

  HWND Handle() const { return window_; }
  void Show();

  // The busy ring's current step (0..BusyRing::kSegments-1).
  int Step() const { return ring_.Step(); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
  void Paint(HDC dc) const;
  // The termination handler: runs on the window thread when the job has ended.
  void CloseOnTerminate();

  Job& job_;
  HWND window_ = nullptr;
  BusyRing ring_;
  bool worker_done_ = false;
};

}  // namespace fm
