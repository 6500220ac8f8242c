// Stand-in for the OS until the kernel lands: every vector is unused
// (priority 32, no handler), and masking all interrupts raises the IPL to 19.
#include "Os.h"

#include "woboVM.h"

namespace {
constexpr woboIntPriority kUnusedPriority = 32;
constexpr woboIntPriority kAllMasked = 19;

constexpr woboVectorTable MakeTable() {
  woboVectorTable t{};
  t.numVectors = WOBO_MAX_VECTORS;
  for (auto& v : t.vectors) {
    v.handler = nullptr;
    v.priority = kUnusedPriority;
    v.tag = nullptr;
  }
  return t;
}
}  // namespace

extern "C" {
const woboVectorTable Os_InterruptVectorTable = MakeTable();

uint32 Os_Get_CoreID(void) { return 0; }

void Os_DisableAllInterrupts(void) { (void)woboOSSetIPL(kAllMasked); }
}
