// The main window and its busy ring.
#include "app/gui/Main.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include "platform/qt/Taskbar.h"

namespace fm {
namespace {

// The ring's colours: active (159, 159, 255), inactive silver, transition
// (0, 0, 160); the progress colour (128, 0, 64) is that of a determinate ring,
// which this window never shows.
const QColor kActiveSegment(159, 159, 255);
const QColor kInactiveSegment(192, 192, 192);
const QColor kTransitionSegment(0, 0, 160);

// Image1's opaque white disc, about 62 pixels across; the window's shape.
const QRect kDisc(7, 7, 62, 62);

}  // namespace

TWorkerFrm::TWorkerFrm(Job& job, QWidget* owner)
    // An ordinary window in the stacking order, so that the dialogs come up
    // above it.
    : QWidget(owner, Qt::FramelessWindowHint), job_(job) {
  setWindowTitle(QStringLiteral("Frostmark-MU"));
  setFixedSize(76, 76);
  // The cream ground of the window is see-through: only the disc shows. The
  // mask makes it so without a compositing window manager too, where a
  // translucent ground would show black.
  setAttribute(Qt::WA_TranslucentBackground);
  setMask(QRegion(kDisc, QRegion::Ellipse));
  // The program's taskbar entry is that of its dialogs, not the busy disc's.
  KeepOffTaskbar(*this);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  ring_timer_.setInterval(100);
  connect(&ring_timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSegments;
    update();
  });

  job_.Start([this] { CloseOnTerminate(); });
}

TWorkerFrm::~TWorkerFrm() {
  // The job's last step is closing this window, so it has ended or is about to;
  // join it before the window it would close goes away.
  job_.Wait();
}

void TWorkerFrm::CloseOnTerminate() {
  worker_done_ = true;
  close();
}

void TWorkerFrm::closeEvent(QCloseEvent* event) {
  // Closed early, the loop would end while the worker may still wait for a
  // window-thread job, and the program could never finish.
  if (worker_done_) {
    QWidget::closeEvent(event);
  } else {
    event->ignore();
  }
}

void TWorkerFrm::showEvent(QShowEvent* event) {
  ring_timer_.start();
  QWidget::showEvent(event);
}

void TWorkerFrm::hideEvent(QHideEvent* event) {
  ring_timer_.stop();
  QWidget::hideEvent(event);
}

void TWorkerFrm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Image1, drawn a pixel wider than the mask so that every pixel inside the
  // window's shape is opaque white, with or without compositing.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(kDisc).adjusted(-1, -1, 1, 1));
  // CommProgressBar at 8,8, 60 x 60: segments around the disc's middle, the
  // active one running round with a transition segment behind it.
  const QPointF centre(38, 38);
  for (int i = 0; i < kSegments; ++i) {
    QColor colour = kInactiveSegment;
    if (i == step_) colour = kActiveSegment;
    if (i == (step_ + kSegments - 1) % kSegments) colour = kTransitionSegment;
    painter.save();
    painter.translate(centre);
    painter.rotate(360.0 * i / kSegments);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(-3, -27, 6, 12), 2.5, 2.5);
    painter.restore();
  }
}

}  // namespace fm
