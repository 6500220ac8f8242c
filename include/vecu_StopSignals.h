// The signals that stop the process (each ends the run, orderly): the
// process's start holds them until a thread that takes them unblocks them,
// and an ECU reset puts their handlers back to the default action before it
// replaces the process image. Also the real-time signals, which the
// process's start and an ECU reset hold: the process's own, which it sends
// itself and no one else, are among them (the library's kick of an
// application thread); main releases the others once the library's handlers
// are in place.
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

inline sigset_t Vecu_OwnSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    sigaddset(&set, sig);
  }
  return set;
}
