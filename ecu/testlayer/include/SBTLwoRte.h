// The test cases that call the basic software directly: the helpers they
// share and their periodic hooks.
#pragma once

#include "Std_Types.h"

extern "C" {
void kvo_SBTLwoRte_ClearBuffer(uint8* luc_buffer_pu8, uint8 luc_buffer_length_u8);
// Copies whole words while both addresses allow, then half-words, then bytes.
void kvo_SBTLwoRte_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32);
}
