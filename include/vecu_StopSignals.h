// The signals that stop the process (each ends the run, orderly): the
// process's start takes them, and an ECU reset holds them while it replaces
// the process image.
#pragma once

#include <csignal>

inline constexpr int kVecuStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

inline sigset_t Vecu_StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kVecuStopSignals) {
    sigaddset(&set, sig);
  }
  return set;
}
