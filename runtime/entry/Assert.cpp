// The assertion halt of the runtime.
#include <cstdio>

#include "Os.h"
#include "mcal_log.h"
#include "woboClock.h"
#include "woboVM.h"

namespace {
// Holds the message with a file name of several hundred characters; a longer
// one is cut at the end.
constexpr std::size_t kAssertTextSize = 1024;
}  // namespace

extern "C" void vAssertCalled(unsigned long ulLine, const char* pcFileName) {
  Os_DisableAllInterrupts();

  char text[kAssertTextSize];
  std::snprintf(text, sizeof(text), "\nAssertion error at line: %lu filename %s", ulLine,
                pcFileName != nullptr ? pcFileName : "");
  mcal_error("VECU:", "%s", text);
  woboSystemClock_ApplicationHalted();

  // Halts here until a debugger sets the flag.
  volatile int released = 0;
  while (released == 0) {
  }
}
