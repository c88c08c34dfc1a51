// TWorkerFrm: the program's one visible window, a white disc with a turning busy
// ring, borderless and see-through around the disc. Its construction starts the
// job; the job's end closes it.
#pragma once

#include <QTimer>
#include <QWidget>

#include "app/BusyRing.h"
#include "app/Job.h"

namespace fm {

class TWorkerFrm final : public QWidget {
 public:
  explicit TWorkerFrm(Job& job, QWidget* owner = nullptr);
  ~TWorkerFrm() override;

  // The busy ring's current step (0..BusyRing::kSegments-1), for tests.
  int RingStep() const { return ring_.Step(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CloseOnTerminate();

  QTimer ring_timer_;  // CommProgressBar's animation, a step each interval while shown
  BusyRing ring_;
  bool worker_done_ = false;  // only the job's end may close the window
  Job& job_;
};

}  // namespace fm
