// Logging helpers of the simulated drivers and the runtime.
#pragma once

extern "C" {
// "<tag>: <text>"
void mcal_printf(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// mcal_printf with the message as it stands.
void mcal_warn(const char* tag, const char* message);
// "<tag> Error: ", a line feed, then the text
void mcal_error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
}
