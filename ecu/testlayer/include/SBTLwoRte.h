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

// The CAN loop-back, the 10 ms signal validation and the co-simulation
// computation of the test cases 2 to 11.
#define SBTLWORTE_COMTESTDEBUG_SIZE 10u
extern "C" {
// Loop-back switch (TRUE from start) and, per loop-back PDU id below 10, the
// last step seen: 1 received, 2 echoed, 4 transmission confirmed.
extern boolean g_kvo_SBTLwoRte_CanStackEnable_B;
extern uint8 g_ComTestDebug_PUB[SBTLWORTE_COMTESTDEBUG_SIZE];
boolean FUN_NORVA_ComStackAdapter_CheckComTest_B(void);
// Co-simulation test values: a tool writes the inputs, every 10 ms the
// output becomes their sum (modulo 256) and the three go to the logger.
extern uint8 fmuInputValue1;
extern uint8 fmuInputValue2;
extern uint8 fmuOutputValue;
void kvo_SBTLwoRte_Task_5ms(void);
void kvo_SBTLwoRte_Task_20ms(void);
// Reports Dem event 86 pre-passed below a velocity of 301, else pre-failed.
void SBTLwoRte_Can_Sgl_Values_Validate(void);
}
