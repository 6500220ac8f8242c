// This ECU sorts no lists: no function id has a comparison, every pair of
// elements compares equal.
#include "kvo_SrvExt_Cfg.h"

extern "C" sint32 kvo_SrvExt_SortCompare(uint8 FuncId_u8, const void* list_pv, uint32 idxA_u32,
                                         uint32 idxB_u32) {
  (void)FuncId_u8;
  (void)list_pv;
  (void)idxA_u32;
  (void)idxB_u32;
  return 0;
}
