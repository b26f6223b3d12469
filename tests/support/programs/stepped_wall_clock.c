// The wall clock of a program that links this file, steppable as NTP or a user setting the time
// steps it, without touching the machine's clock. The program's own clock_gettime is the one every
// library in it calls (the C++ library's system clock included); other clocks pass through.
#define _GNU_SOURCE

#include <stdatomic.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

void stepped_wall_clock_step(int64_t milliseconds);

static _Atomic int64_t offset_milliseconds;

void stepped_wall_clock_step(int64_t milliseconds) { atomic_fetch_add(&offset_milliseconds, milliseconds); }

int clock_gettime(clockid_t clock, struct timespec* time) {
  if (syscall(SYS_clock_gettime, clock, time) != 0) {
    return -1;
  }
  if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
    const int64_t offset = atomic_load(&offset_milliseconds);
    int64_t nanoseconds = (int64_t)time->tv_nsec + offset % 1000 * 1000000;
    int64_t seconds = (int64_t)time->tv_sec + offset / 1000;
    if (nanoseconds < 0) {
      nanoseconds += 1000000000;
      --seconds;
    } else if (nanoseconds >= 1000000000) {
      nanoseconds -= 1000000000;
      ++seconds;
    }
    time->tv_sec = (time_t)seconds;
    time->tv_nsec = (long)nanoseconds;
  }
  return 0;
}
