// Stand-in until the logger device lands: the helpers write to standard error.
#include <cstdarg>
#include <cstdio>

#include "mcal_log.h"

namespace {
// Prefix and message go out as two writes, followed by an explicit flush. vfprintf consumes args,
// so the callers do nothing but va_end their list afterwards.
void Emit(const char* tag, const char* infix, const char* format, va_list args) {
  std::fprintf(stderr, "%s%s", tag, infix);
  std::vfprintf(stderr, format, args);
  std::fflush(stderr);
}
}  // namespace

extern "C" {
void mcal_printf(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(tag, ": ", format, args);
  va_end(args);
}

void mcal_warn(const char* tag, const char* message) {
  // The message is an argument here and not a format, so a percent sign in it prints literally.
  std::fprintf(stderr, "%s: %s", tag, message);
  std::fflush(stderr);
}

void mcal_error(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(tag, " Error: \n", format, args);
  va_end(args);
}
}
