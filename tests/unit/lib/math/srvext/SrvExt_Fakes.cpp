#include "SrvExt_Fakes.h"

#include "Os.h"
#include "kvo_SrvExt_Cfg.h"

std::function<void()> g_onUnlock;
int g_lockDepth = 0;

extern "C" {
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) {
  --g_lockDepth;
  if (g_onUnlock) {
    std::function<void()> f = std::move(g_onUnlock);
    g_onUnlock = nullptr;
    f();
  }
}

// Function id 1: ascending on a sint32 list; every other id compares equal,
// as this ECU's table does.
sint32 kvo_SrvExt_SortCompare(uint8 FuncId_u8, const void* list_pv, uint32 idxA_u32, uint32 idxB_u32) {
  if (FuncId_u8 != 1u) return 0;
  const sint32* list = static_cast<const sint32*>(list_pv);
  return (list[idxA_u32] < list[idxB_u32]) ? -1 : (list[idxA_u32] > list[idxB_u32]) ? 1 : 0;
}
}
