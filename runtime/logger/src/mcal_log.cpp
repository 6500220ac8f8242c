// The logging calls of the simulated drivers, over the system logger. A
// message is formatted once; what comes out of the formatting is printed as
// it stands and never taken as a format again.
#include <cstdarg>
#include <cstdio>

#include "Logger.h"
#include "mcal_log.h"

namespace {

constexpr std::size_t kMessageSize = 1024;  // a longer message is cut

void PrintMessage(const char* format, va_list args) {
  char message[kMessageSize];
  if (format == nullptr || std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
  (void)woboPrintf("%s", message);
}

const char* TagOf(const char* tag) { return tag != nullptr ? tag : ""; }

}  // namespace

extern "C" {

void mcal_printf(const char* tag, const char* format, ...) {
  (void)woboPrintf("%s: ", TagOf(tag));
  va_list args;
  va_start(args, format);
  PrintMessage(format, args);
  va_end(args);
}

void mcal_warn(const char* tag, const char* message) {
  (void)woboPrintf("%s: ", TagOf(tag));
  (void)woboPrintf("%s", message != nullptr ? message : "");
}

void mcal_error(const char* tag, const char* format, ...) {
  (void)woboPrintf("%s Error: ", TagOf(tag));
  (void)woboPrintf("\n");
  va_list args;
  va_start(args, format);
  PrintMessage(format, args);
  va_end(args);
}

}  // extern "C"
