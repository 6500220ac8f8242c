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
char s_entry[64];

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

const char* Vecu_ResetCarry_Entry(void) {
  if (s_doipLine == 0u) {
    return nullptr;
  }
  (void)std::snprintf(s_entry, sizeof s_entry, "%s=%ld:%s", kName, static_cast<long>(::getpid()), kDoIPLineOn);
  return s_entry;
}

boolean Vecu_ResetCarry_IsEntry(const char* entry) {
  const size_t n = sizeof kName - 1u;
  return std::strncmp(entry, kName, n) == 0 && entry[n] == '=' ? TRUE : FALSE;
}

}  // extern "C"
