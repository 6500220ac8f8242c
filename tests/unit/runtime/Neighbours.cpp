/*
 * Stands in for the clock, idle, OS and log functions at link time: the clock and idle ones answer
 * from or record into one shared state, and the others write records to its descriptor.
 */
#include "Neighbours.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Os.h"
#include "mcal_log.h"
#include "woboClock.h"
#include "woboIdle.h"
#include "woboVM.h"

namespace fakes {
Neighbours neighbours;

namespace {
void Report(const char* bytes, std::size_t length) {
  // The default of -1 drops all reports.
  if (neighbours.reportFd >= 0) {
    (void)!write(neighbours.reportFd, bytes, length);
  }
}
}  // namespace
}  // namespace fakes

extern "C" {
void startApp() {}
void startSlaveCore() {}

woboBoolean woboSystemClock_HasFrozenOS(void) { return fakes::neighbours.frozen; }
void woboSystemClock_ApplicationHalted(void) { fakes::neighbours.halted = true; }

woboBoolean woboRunIdleHandlers(void) {
  ++fakes::neighbours.idleHandlerRuns;
  return fakes::neighbours.idleWork;
}

// Each call is reported as one record: a letter, then NUL-terminated fields.
void Os_DisableAllInterrupts(void) { fakes::Report("D", 1); }

void mcal_error(const char* tag, const char* format, ...) {
  // Longer messages are cut to 8191 characters.
  char text[8192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  fakes::Report("E", 1);
  // The extra byte sends the terminator that ends the field.
  fakes::Report(tag, std::strlen(tag) + 1);
  fakes::Report(text, std::strlen(text) + 1);
}
}
