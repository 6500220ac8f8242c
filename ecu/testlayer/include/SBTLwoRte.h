// The test cases that call the basic software directly: the helpers they
// share and their periodic hooks.
#pragma once

#include "Std_Types.h"

extern "C" {
void kvo_SBTLwoRte_ClearBuffer(uint8* luc_buffer_pu8, uint8 luc_buffer_length_u8);
// Copies whole words while both addresses allow, then half-words, then bytes.
void kvo_SBTLwoRte_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32);
}

extern "C" {
// 0 when the first ZURU_Length bytes of both are equal, else 1.
uint8 ZURU_memcmp(void* ZURU_Source1_PV, void* ZURU_Source2_PV, unsigned int ZURU_Length);
// The large-data test's checks of what it received (0: the data is the
// test data); both note in return byte 1 whether the length matched.
uint8 SBTLwoRte_LdCom_IF_ValRxData(void);
uint8 SBTLwoRte_LdCom_TP_ValRxData(void);
}
