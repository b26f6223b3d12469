#pragma once

#include "zunto/dispatcher/time_source.hpp"

#include <chrono>

namespace zunto::dispatcher {

// The monotonic clock (CLOCK_MONOTONIC), truncated to milliseconds and kept above 1, which mean
// something of their own to the queue. A wall clock stepped back or forward (NTP, a clock that ran
// ahead) would hold every timer for the step's length or run jobs early.
class hardware_time_source final : public time_source {
public:
  time_point now() const override;

  // A reading of the monotonic clock (time since boot) as now() gives it.
  static time_point reading(std::chrono::steady_clock::duration since_boot);
};

} // namespace zunto::dispatcher
