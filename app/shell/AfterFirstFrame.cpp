#include "shell/AfterFirstFrame.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <utility>

namespace grellan {

AfterFirstFrame::AfterFirstFrame(std::function<void()> job, std::chrono::milliseconds bound) : job_(std::move(job)) {
  QCoreApplication::instance()->installEventFilter(this);
  bound_.setSingleShot(true);
  connect(&bound_, &QTimer::timeout, this, &AfterFirstFrame::run);
  bound_.start(bound);
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
  // A window draws its first frame while it handles the expose that shows it: the job comes after.
  if (event->type() == QEvent::Expose) {
    if (const auto* window = qobject_cast<QWindow*>(watched); window != nullptr && window->isExposed()) {
      QCoreApplication::instance()->removeEventFilter(this);
      QMetaObject::invokeMethod(this, &AfterFirstFrame::run, Qt::QueuedConnection);
    }
  }
  return false;
}

void AfterFirstFrame::run() {
  QCoreApplication::instance()->removeEventFilter(this);
  bound_.stop();
  if (auto job = std::exchange(job_, nullptr)) {
    job();
  }
}

} // namespace grellan
