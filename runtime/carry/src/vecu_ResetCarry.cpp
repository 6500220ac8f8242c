#include "vecu_ResetCarry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kName[] = "VECU_RESET_CARRY";
constexpr char kDoIPLineOn[] = "doip-line-on";

// Written by the test layer's tool switch (application thread), read at the
// reset on the same thread.
volatile uint8 s_doipLine = 0u;

// "<pid>:doip-line-on" of this process; anything else carries nothing.
uint8 CarriedLine(const char* value) {
  char* end = nullptr;
  const long pid = std::strtol(value, &end, 10);
  if (end == value || *end != ':' || pid != static_cast<long>(::getpid())) {
    return 0u;
  }
  return std::strcmp(end + 1, kDoIPLineOn) == 0 ? 1u : 0u;
}

// Runs during static initialisation, before any thread of the process.
uint8 TakeCarried() {
  const char* value = std::getenv(kName);
  if (value == nullptr) {
    return 0u;
  }
  const uint8 line = CarriedLine(value);
  (void)::unsetenv(kName);
  return line;
}

const bool s_taken = (s_doipLine = TakeCarried(), true);

}  // namespace

extern "C" {

void Vecu_ResetCarry_SetDoIPActivationLine(uint8 on) { s_doipLine = on != 0u ? 1u : 0u; }

uint8 Vecu_ResetCarry_DoIPActivationLine(void) {
  (void)s_taken;
  return s_doipLine;
}

void Vecu_ResetCarry_Export(void) {
  if (s_doipLine == 0u) {
    (void)::unsetenv(kName);
    return;
  }
  char value[32];
  (void)std::snprintf(value, sizeof value, "%ld:%s", static_cast<long>(::getpid()), kDoIPLineOn);
  (void)::setenv(kName, value, 1);
}

}  // extern "C"
