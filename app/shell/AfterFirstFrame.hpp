#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace grellan {

// Runs a job once the first window of the process has been drawn, so that what a start can leave for
// later does not hold up the window the user waits for; at the latest after `bound`, for a start whose
// window is never drawn. Runs it at most once, and never once this is gone. Main thread only.
class AfterFirstFrame final : public QObject {
  Q_OBJECT

public:
  AfterFirstFrame(std::function<void()> job, std::chrono::milliseconds bound);

  AfterFirstFrame(const AfterFirstFrame&) = delete;
  AfterFirstFrame& operator=(const AfterFirstFrame&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void run();

  std::function<void()> job_;
  QTimer bound_;
};

} // namespace grellan
