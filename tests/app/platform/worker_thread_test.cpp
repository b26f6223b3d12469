#include "platform/WorkerThread.hpp"

#include "support/watchdog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

// Messages for the thread besides its jobs, as a loaded library's would come: none to wait for
// until `loaded`, then they arrive whenever the test says.
class Messages {
public:
  grellan::WorkerThread::Idle idle() {
    return {[this] { return wait(); }, [this] { wake(); }};
  }

  void load() {
    update([&] { loaded_ = true; });
  }
  void arrive() {
    update([&] { ++arrived_; });
  }

  // Runs `what` under the lock, then tells the waiters.
  void update(const std::function<void()>& what) {
    {
      const std::lock_guard lock(mutex_);
      what();
    }
    changed_.notify_all();
  }

  // Whether `condition` (asked under the lock) held before a generous deadline.
  bool awaitUntil(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), condition);
  }
  int handled() const { return handled_; }
  int waits() const { return waits_; }
  bool waiting() const { return waiting_; }

private:
  bool wait() {
    std::unique_lock lock(mutex_);
    ++waits_;
    changed_.notify_all();
    if (!loaded_) {
      return false;
    }
    waiting_ = true;
    changed_.wait(lock, [&] { return woken_ || arrived_ > handled_; });
    woken_ = false;
    handled_ = arrived_;
    waiting_ = false;
    changed_.notify_all();
    return true;
  }

  // Kept until the next wait, as a GLib context's wake-up is.
  void wake() {
    update([&] { woken_ = true; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool loaded_ = false;
  bool woken_ = false;
  bool waiting_ = false;
  int arrived_ = 0;
  int handled_ = 0;
  int waits_ = 0;
};

TEST(WorkerThread, between_jobs_the_thread_handles_messages_once_there_are_any_and_never_during_a_job) {
  Messages messages;
  const hbd_test::watchdog watchdog("a worker thread handling messages");
  grellan::WorkerThread thread(2, messages.idle());
  // Nothing to wait for yet: the thread waits for jobs alone instead of asking again and again.
  ASSERT_TRUE(messages.awaitUntil([&] { return messages.waits() >= 1; }));
  int waitsBeforeLoading = 0;
  ASSERT_TRUE(thread.post([&] {
    messages.update([&] { waitsBeforeLoading = messages.waits(); });
    messages.load();
  }));
  // Messages coming after the job that loaded the library are handled with no job posted.
  messages.arrive();
  ASSERT_TRUE(messages.awaitUntil([&] { return messages.handled() == 1; }));
  EXPECT_EQ(waitsBeforeLoading, 1);

  // A job still runs at once, and alone.
  bool ran = false;
  bool waitingDuringJob = true;
  ASSERT_TRUE(thread.post([&] {
    messages.update([&] {
      waitingDuringJob = messages.waiting();
      ran = true;
    });
  }));
  ASSERT_TRUE(messages.awaitUntil([&] { return ran; }));
  EXPECT_FALSE(waitingDuringJob);
  messages.arrive();
  EXPECT_TRUE(messages.awaitUntil([&] { return messages.handled() == 2; }));
}

TEST(WorkerThread, a_thread_waiting_on_messages_ends_when_destroyed) {
  Messages messages;
  messages.load();
  const hbd_test::watchdog watchdog("a worker thread waiting on messages at its end");
  grellan::WorkerThread thread(2, messages.idle());
  ASSERT_TRUE(messages.awaitUntil([&] { return messages.waiting(); }));
}

} // namespace
