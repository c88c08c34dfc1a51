// TWorkerFrm: the program's one visible window, a white disc with a turning busy
// ring, borderless and see-through around the disc. Its construction starts the
// worker; the worker's end closes it.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/Worker.h"

namespace fm {

class TWorkerFrm final : public QWidget {
 public:
  explicit TWorkerFrm(WorkerEnvironment& environment, QWidget* owner = nullptr);
  ~TWorkerFrm() override;

  TWorker& Worker() { return *worker_; }
  // The busy ring's current step (0..kSegments-1), for tests.
  int RingStep() const { return step_; }
  static constexpr int kSegments = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CloseOnTerminate();

  QTimer ring_timer_;  // CommProgressBar's animation, every 100 ms while shown
  int step_ = 0;
  bool worker_done_ = false;  // only the worker's end may close the window
  std::unique_ptr<TWorker> worker_;
};

}  // namespace fm
