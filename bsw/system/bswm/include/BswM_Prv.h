// The mode manager's engine state and internal operations, shared with its
// configuration (rules and actions) and read by tests and debuggers.
#pragma once

#include "BswM_Cfg.h"

extern "C" {
// Shares the claim flags, the ring buffer and the deferred bit mask among the ports, the replay
// and the deferred pass. A context has to win one of the two claim functions, with interrupts
// suspended, before it drains the queue or runs deferred rules; a loser queues its request or
// leaves a flag for a later pass.
extern boolean BswM_Ini_b;
extern uint32 BswM_Prv_DfrdReqst_u32;
extern boolean BswM_Prv_FlgNewReqstProgress_b;
extern boolean BswM_Prv_flgDelayedReqstProgress_b;
extern boolean BswM_Prv_flgDeferredReqstProgress_b;
extern boolean BswM_Prv_FlgDelayDeferredReqst_b;
extern uint32 BswM_MainFunction_Cnt_u32;
extern BswM_Prv_IntrptQueueBuf_tst BswM_Prv_BufIntrptQueue_ast[BSWM_CFG_INTRPTQUEUE_LEN];
extern BswM_Prv_IntrptQueueInfo_tst BswM_Prv_InfoIntrptQueue_st;

boolean BswM_Prv_isNoReqstInProgressAndSetNewReqst_b(void);
boolean BswM_Prv_isNoReqstInProgressAndSetDeferredReqst_b(void);
void BswM_Prv_IntrptQueueIn(uint8 requestType_u8, uint16 sourceIndex_u16, uint16 mode_u16);
Std_ReturnType BswM_Prv_IntrptQueueOut(uint8* requestType_pu8, uint16* sourceIndex_pu16,
                                       uint16* mode_pu16);
uint8 BswM_Prv_IntrptQueueSize(void);
void BswM_Prv_ProcessDelayedReqst(void);
void BswM_Prv_DfrdReqst(void);
void BswM_Prv_Call_DefrdArb(const uint32 numId_cu32, boolean* idTab_pb, const uint32 id_cu32);
void BswM_Prv_CalcPduGrpSwt(void);
}
