// Runs the library's timed work on the shared dispatcher while the wall clock steps (see
// stepped_wall_clock.c), once for each kind of timed work, stepping the clock by MILLISECONDS
// (negative: back) each time.
// Usage: timers_through_clock_step MILLISECONDS MISSING_SOCKET_PATH
// Exits with 0 when the work kept its times; says on standard error what did not.

#include "zunto/dispatcher/extra/dispatcher_client.hpp"
#include "zunto/dispatcher/extra/shared_dispatcher.hpp"
#include "zunto/dispatcher/extra/timer.hpp"
#include "zunto/local_datagram/client.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern "C" void stepped_wall_clock_step(std::int64_t milliseconds);

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;
using zunto::dispatcher::extra::dispatcher_client;
using zunto::dispatcher::extra::shared_dispatcher;

constexpr auto interval = 100ms;
constexpr auto calls_after_step = 5;
// Far past any scheduling delay; a stopped timer stays stopped for the whole step.
constexpr auto patience = 10s;

std::weak_ptr<zunto::dispatcher::dispatcher> the_dispatcher() {
  return shared_dispatcher::get_shared_dispatcher()->get_dispatcher();
}

// When something was called, on any thread.
class calls final {
public:
  void record() {
    std::lock_guard lock(mutex_);
    times_.push_back(steady::now());
    changed_.notify_all();
  }

  // False when fewer than `count` calls came within the patience.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return times_.size() >= count; });
  }

  std::vector<steady::time_point> times() {
    std::lock_guard lock(mutex_);
    return times_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<steady::time_point> times_;
};

class client final : public dispatcher_client {
public:
  client() : dispatcher_client(the_dispatcher()), timer_(*this) {}
  ~client() override {
    detach_from_dispatcher([this] { timer_.stop(); });
  }

  client(const client&) = delete;
  client& operator=(const client&) = delete;

  zunto::dispatcher::extra::timer& timer() { return timer_; }

private:
  zunto::dispatcher::extra::timer timer_;
};

bool report(bool held, const char* what) {
  if (!held) {
    std::fprintf(stderr, "%s\n", what);
  }
  return held;
}

// The calls from `from` on took as long as their intervals: the clock's step brought none early.
// Each tick is due an interval after the one before; only the first call may have run late (less
// than most of an interval), after its tick.
bool kept_interval(const std::vector<steady::time_point>& times, std::size_t from) {
  const auto intervals = static_cast<std::int64_t>(times.size() - 1 - from);
  return times.back() - times[from] >= intervals * interval - interval * 3 / 4;
}

bool repeating_timer_keeps_its_interval(std::int64_t step) {
  calls timer_calls;
  client owner;
  owner.timer().start([&] { timer_calls.record(); }, interval);
  if (!report(timer_calls.wait_for(2), "the timer did not start")) {
    return false;
  }
  stepped_wall_clock_step(step);
  return report(timer_calls.wait_for(2 + calls_after_step), "the timer stopped after the clock stepped") &&
         report(kept_interval(timer_calls.times(), 1), "the timer ticked early after the clock stepped");
}

bool delayed_job_runs_at_its_time(std::int64_t step) {
  calls job_calls;
  calls other_calls;
  client owner;
  const auto queued = steady::now();
  owner.enqueue_to_dispatcher([&] { job_calls.record(); }, owner.when_now() + 2 * interval);
  stepped_wall_clock_step(step);
  // Work queued from another thread wakes the dispatcher, which then looks at the clock again.
  owner.enqueue_to_dispatcher([&] { other_calls.record(); }, zunto::dispatcher::time_point(1));
  if (!report(other_calls.wait_for(1), "work due at once did not run")) {
    return false;
  }
  if (!report(job_calls.wait_for(1), "the delayed job did not run after the clock stepped")) {
    return false;
  }
  // The job was due 200 ms after a reading taken after `queued`, in whole milliseconds.
  return report(job_calls.times().front() - queued >= 2 * interval - 1ms, "the delayed job ran early");
}

bool reconnecting_client_retries(std::int64_t step, const std::string& missing_socket_path) {
  calls failures;
  zunto::local_datagram::client datagram_client(the_dispatcher(), missing_socket_path, std::nullopt, 1024);
  datagram_client.set_reconnect_interval(interval);
  datagram_client.connect_failed.connect([&](const std::error_code&) { failures.record(); });
  datagram_client.async_start();
  if (!report(failures.wait_for(2), "the client did not retry")) {
    return false;
  }
  stepped_wall_clock_step(step);
  return report(failures.wait_for(2 + calls_after_step), "the client stopped retrying after the clock stepped");
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: timers_through_clock_step MILLISECONDS MISSING_SOCKET_PATH\n", stderr);
    return 2;
  }
  const std::int64_t step = std::stoll(argv[1]);
  shared_dispatcher::get_shared_dispatcher()->initialize();
  // Each one runs whatever the others gave.
  const bool timer = repeating_timer_keeps_its_interval(step);
  const bool job = delayed_job_runs_at_its_time(step);
  const bool retry = reconnecting_client_retries(step, argv[2]);
  shared_dispatcher::get_shared_dispatcher()->terminate();
  return timer && job && retry ? 0 : 1;
}
