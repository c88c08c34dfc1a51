// Posting into the Qt event loop.
#include "platform/qt/QtWindowThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace fm {

// The job is queued even when the caller is on the window thread, so there it runs only after Post
// has returned.
void QtWindowThread::Post(std::function<void()> job) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

bool QtWindowThread::IsWindowThread() const {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace fm
