// Logging calls of the simulated drivers and the runtime, printed through the
// system logger. Each call prints two texts ("<tag>: " and the message), or
// three for an error ("<tag> Error: ", a line feed, the message). A message is
// cut at 1023 characters.
#pragma once

extern "C" {
// "<tag>: <text>"
void mcal_printf(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "<tag>: <message>", the message printed as it stands (a "%" in it is not a
// format).
void mcal_warn(const char* tag, const char* message);
// "<tag> Error: ", a line feed, then the text
void mcal_error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
}
