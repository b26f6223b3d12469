#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace grellan {

// Runs jobs one after another on a thread of its own, so that what they wait on (another process, a
// sound device) never holds the thread that posts them.
class WorkerThread final {
public:
  // What the thread waits for besides jobs while none waits. `wait` handles it, returning once
  // something came or `wake` was called (also when that was before it started waiting), and returns
  // false at once when there is nothing to wait for yet, the thread then waiting for jobs alone.
  // `wake` may be called from any thread.
  struct Idle {
    std::function<bool()> wait;
    std::function<void()> wake;
  };

  // At most `capacity` jobs wait beside the one running.
  explicit WorkerThread(std::size_t capacity, Idle idle = {});
  // Runs the jobs posted already, then ends the thread.
  ~WorkerThread();

  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Queues `job`; false, and the job dropped, when `capacity` jobs wait already.
  bool post(std::function<void()> job);

private:
  void run();
  void wakeIdle();

  const std::size_t capacity_;
  const Idle idle_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  // Last, so it starts once the rest is made.
  std::thread thread_;
};

} // namespace grellan
