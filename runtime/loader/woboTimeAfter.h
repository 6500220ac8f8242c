// An absolute time some milliseconds from now on a given clock, for the
// timed waits (clock_nanosleep, sem_timedwait) of the process.
#pragma once

#include <time.h>

inline timespec woboTimeAfter(clockid_t clock, unsigned ms) {
  timespec until{};
  clock_gettime(clock, &until);
  until.tv_sec += ms / 1000;
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  return until;
}
