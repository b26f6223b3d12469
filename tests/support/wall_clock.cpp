/*
 * Fixes time() for code linked into the test program. The constructor stores the seconds and arms
 * the override, set() moves them, and the destructor disarms it and restores TZ. The atomics let
 * time() read them from any thread.
 */
#include "support/wall_clock.hpp"

#include <atomic>
#include <cstdlib>
#include <time.h>

namespace hbd_test {
namespace {

std::atomic<bool> armed = false;
std::atomic<std::time_t> fixed_seconds = 0;

} // namespace

// Keeps the old TZ to restore; tzset() makes local-time conversions take the new zone.
wall_clock::wall_clock(std::time_t seconds, const char* time_zone) {
  if (const char* value = std::getenv("TZ")) {
    saved_time_zone_ = value;
  }
  ::setenv("TZ", time_zone, 1);
  ::tzset();
  fixed_seconds = seconds;
  // Armed after the seconds, so time() never returns the seconds of an earlier clock.
  armed = true;
}

wall_clock::~wall_clock() {
  // Disarmed first, so time() falls back to the real clock.
  armed = false;
  if (saved_time_zone_) {
    ::setenv("TZ", saved_time_zone_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

void wall_clock::set(std::time_t seconds) { fixed_seconds = seconds; }

std::time_t wall_clock::utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  // timegm reads the fields as UTC whatever TZ is; month 1 becomes tm_mon 0.
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return ::timegm(&time);
}

} // namespace hbd_test

// Defined in the test program, this time() is the one its statically linked code calls.
extern "C" std::time_t time(std::time_t* result) noexcept {
  std::time_t now = hbd_test::fixed_seconds;
  // Unarmed, the real CLOCK_REALTIME is read, with its nanoseconds dropped.
  if (!hbd_test::armed) {
    struct timespec real {};
    ::clock_gettime(CLOCK_REALTIME, &real);
    now = real.tv_sec;
  }
  if (result != nullptr) {
    *result = now;
  }
  return now;
}
