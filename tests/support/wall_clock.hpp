#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace hbd_test {

// While it exists, time() in the code of this test program tells the seconds the test sets, and
// local time is that of a POSIX time zone ("UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"): a wall clock that
// moves only when the test moves it, through any daylight-saving change. One at a time.
class wall_clock final {
public:
  wall_clock(std::time_t seconds, const char* time_zone);
  ~wall_clock();

  wall_clock(const wall_clock&) = delete;
  wall_clock& operator=(const wall_clock&) = delete;

  void set(std::time_t seconds);

  // Seconds since the epoch of a time given in UTC.
  static std::time_t utc(int year, int month, int day, int hour, int minute, int second);

private:
  std::optional<std::string> saved_time_zone_;
};

} // namespace hbd_test
