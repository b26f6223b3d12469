#include "zunto/dispatcher/hardware_time_source.hpp"

#include "support/spawned_program.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;
using zunto::dispatcher::hardware_time_source;
using zunto::dispatcher::time_point;

// Just after boot the monotonic clock reads below 2 ms, readings that mean "ahead of everything"
// and "due at once" to the queue.
TEST(hardware_time_source, readings_are_whole_milliseconds_above_1) {
  const struct {
    std::chrono::nanoseconds since_boot;
    time_point reading;
  } cases[] = {
      {0ns, time_point(2)}, {1ms, time_point(2)},       {1999999ns, time_point(2)},
      {2ms, time_point(2)}, {3999999ns, time_point(3)}, {24h, time_point(86400000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since_boot.count());
    EXPECT_EQ(hardware_time_source::reading(c.since_boot), c.reading);
  }
}

struct clock_step {
  const char* name;
  std::int64_t milliseconds;
};

std::ostream& operator<<(std::ostream& stream, const clock_step& step) { return stream << step.name; }

class timers_through_a_wall_clock_step : public testing::TestWithParam<clock_step> {};

// A repeating timer, a delayed job (with work queued meanwhile from another thread) and a client's
// reconnect retries, each while the wall clock steps, as NTP or a clock once set ahead steps it.
TEST_P(timers_through_a_wall_clock_step, keep_their_times) {
  hbd_test::temporary_directory directory;
  EXPECT_TRUE(hbd_test::spawned_program(HBD_TIMERS_THROUGH_CLOCK_STEP, {std::to_string(GetParam().milliseconds),
                                                                        (directory.path() / "missing.sock").string()})
                  .wait());
}

constexpr std::int64_t hour = 60 * 60 * 1000;

INSTANTIATE_TEST_SUITE_P(steps, timers_through_a_wall_clock_step,
                         testing::Values(clock_step{"back_an_hour", -hour},
                                         clock_step{"back_three_years", -3 * 365 * 24 * hour},
                                         clock_step{"forward_an_hour", hour}),
                         [](const auto& step) { return std::string(step.param.name); });

} // namespace
