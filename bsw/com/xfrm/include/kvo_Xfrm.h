// The copy the transformer adapters use.
#pragma once

#include "Std_Types.h"

extern "C" {
// Copies numBytes_u32 bytes, by 32-bit words where both addresses allow,
// then 16-bit halves, then single bytes; returns xDest_pv.
void* kvo_Xfrm_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32);
}
