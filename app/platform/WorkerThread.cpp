/*
 * Runs posted jobs in order on one thread, from a bounded deque guarded by one mutex. post and the
 * destructor signal both the condition variable and the idle wake, because the thread may be
 * blocked in either. run releases the lock while a job runs, so post goes on working meanwhile.
 * run returns only once stopping is set and the deque is empty, so the destructor's join waits for
 * every queued job.
 */
#include "platform/WorkerThread.hpp"

#include <utility>

namespace grellan {

WorkerThread::WorkerThread(std::size_t capacity, Idle idle)
    : capacity_(capacity), idle_(std::move(idle)), thread_([this] { run(); }) {}

WorkerThread::~WorkerThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_one();
  wakeIdle();
  thread_.join();
}

bool WorkerThread::post(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    if (jobs_.size() >= capacity_) {
      return false;
    }
    jobs_.push_back(std::move(job));
  }
  posted_.notify_one();
  wakeIdle();
  return true;
}

void WorkerThread::wakeIdle() {
  if (idle_.wake) {
    idle_.wake();
  }
}

void WorkerThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    bool idling = static_cast<bool>(idle_.wait);
    // Waits on the idle source only while no job is queued. It stops once wait returns false, and
    // falls through to the job wait below.
    while (idling && jobs_.empty() && !stopping_) {
      lock.unlock();
      idling = idle_.wait();
      lock.lock();
    }
    posted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) {
      return;
    }
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

} // namespace grellan
