#include "zunto/dispatcher/hardware_time_source.hpp"

#include <algorithm>

namespace zunto::dispatcher {

time_point hardware_time_source::now() const { return reading(std::chrono::steady_clock::now().time_since_epoch()); }

time_point hardware_time_source::reading(std::chrono::steady_clock::duration since_boot) {
  // The steady clock is CLOCK_MONOTONIC, which counts from boot: its first milliseconds would read
  // as 0 or 1.
  return std::max(std::chrono::duration_cast<time_point>(since_boot), time_point(2));
}

} // namespace zunto::dispatcher
