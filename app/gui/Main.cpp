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

QColor Colour(RingColour colour) { return {colour.red, colour.green, colour.blue}; }

QRect Box(RingBox box) { return {box.left, box.top, box.width, box.height}; }

}  // namespace

TWorkerFrm::TWorkerFrm(Job& job, QWidget* owner)
    // An ordinary window in the stacking order, so that the dialogs come up
    // above it.
    : QWidget(owner, Qt::FramelessWindowHint), job_(job) {
  setWindowTitle(QStringLiteral("Frostmark-MU"));
  setFixedSize(BusyRing::kWindowSize, BusyRing::kWindowSize);
  // The cream ground of the window is see-through: only the disc shows. The
  // mask makes it so without a compositing window manager too, where a
  // translucent ground would show black.
  setAttribute(Qt::WA_TranslucentBackground);
  setMask(QRegion(Box(BusyRing::kDisc), QRegion::Ellipse));
  // The program's taskbar entry is that of its dialogs, not the busy disc's.
  KeepOffTaskbar(*this);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  ring_timer_.setInterval(BusyRing::kStepInterval);
  connect(&ring_timer_, &QTimer::timeout, this, [this] {
    ring_.Advance();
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
  painter.setBrush(Colour(BusyRing::kDiscColour));
  painter.drawEllipse(QRectF(Box(BusyRing::kDisc)).adjusted(-1, -1, 1, 1));
  // CommProgressBar at 8,8, 60 x 60: segments around the disc's middle.
  for (int i = 0; i < BusyRing::kSegments; ++i) {
    painter.save();
    painter.translate(BusyRing::kCentreX, BusyRing::kCentreY);
    painter.rotate(BusyRing::SegmentAngle(i));
    painter.setBrush(Colour(ring_.SegmentColour(i)));
    painter.drawRoundedRect(QRectF(Box(BusyRing::kSegmentBox)), BusyRing::kSegmentCornerRadius,
                            BusyRing::kSegmentCornerRadius);
    painter.restore();
  }
}

}  // namespace fm
