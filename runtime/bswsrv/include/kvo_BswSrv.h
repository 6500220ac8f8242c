// Memory copy, fill and compare services that the basic software uses instead
// of the C library. They keep no state and may be called from any context.
#pragma once

#include "Std_Types.h"

extern "C" {
// Copies forward (overlapping areas are not supported); returns xDest_pv.
void* kvo_BswSrv_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32);
// Fills with the low byte of xPattern_u32; returns xDest_pv.
void* kvo_BswSrv_MemSet(void* xDest_pv, sint32 xPattern_u32, uint32 numBytes_u32);
// 0 when equal, else the first differing byte of the first area minus that of
// the second, both unsigned (-255 to 255).
sint32 kvo_BswSrv_MemCompare(const void* xSrc1_pcv, const void* xSrc2_pcv, uint32 numBytes_u32);
}

// Fills numBytes_u32 bytes from xDest_pu8 on with the low byte of
// xPattern_u32. No result and no pointer test; compiled into its callers.
static inline void kvo_BswSrv_MemSet8(uint8* xDest_pu8, uint32 xPattern_u32, uint32 numBytes_u32) {
  const uint8 value_u8 = (uint8)xPattern_u32;
  for (uint32 i = 0u; i < numBytes_u32; ++i) {
    xDest_pu8[i] = value_u8;
  }
}
