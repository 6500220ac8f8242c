// The FlexRay interface's run-time state and exclusive areas, shared by its
// services, the job list that exchanges frames with the driver, and the unit
// tests.
#pragma once

#include "Det.h"
#include "Fr.h"
#include "FrIf.h"
#include "FrIf_Cfg.h"
#include "Os.h"

// Transmit I-PDUs that have counters, and I-PDU positions inside one frame.
#define FRIF_NUM_IPDU_COUNTERS 32u
#define FRIF_MAX_PDUS_PER_FRAME 5u

extern "C" {
extern boolean FrIf_stInit;
extern FrIf_StateType FrIf_CC_States;
// Per transmit I-PDU: requests not yet served, and transmissions still to
// be confirmed upwards.
extern uint8 FrIf_ipdu_cnttrigg[FRIF_NUM_IPDU_COUNTERS];
extern uint8 FrIf_ipdu_TxConfCounter[FRIF_NUM_IPDU_COUNTERS];
// The job list's snapshots of the counters of the frame it assembles, the
// job it expects next and its count of synchronisation losses.
extern uint8 FrIf_IPdu_TrigCntperFrm[FRIF_MAX_PDUS_PER_FRAME];
extern uint8 FrIf_IPdu_TxConfperFrm[FRIF_MAX_PDUS_PER_FRAME];
extern uint8 FrIf_cntJob_u8;
extern uint32 FrIf_ReSyncCnt_u32;
// Frame position by frame-triggering id.
extern uint32 FrIf_FrameTriggeringLookUp[FRIF_NUM_FRAMES];

// The job list's steps (FrIf_JobList.cpp). Frame lists hold frame
// positions ended by FRIF_JOB_LIST_END; the driver is addressed by each
// frame's LPdu (lpduId_u16).
uint8 FrIf_JobSearch(uint8 FrIf_Cycle);
void FrIf_RxAndIndicate(const uint8* FrIf_RxFrames, uint16 FrIf_MacroTick);
void FrIf_IPDURx(const FrIf_FrameConfig_t* FrIf_Frame, uint8 FrIf_Length);
void FrIf_TxConfirmation(const uint8* FrIf_TxFrames);
void FrIf_IPDUTxCallback(const FrIf_FrameConfig_t* FrIf_Frame);
void FrIf_DecoupledTx(const uint8* FrIf_TxFrames);
void FrIf_IPDUTx(const FrIf_FrameConfig_t* FrIf_Frame);
}

// Exclusive areas: each suspends and resumes all interrupts.
#define FRIF_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_FrIf_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_FrIf_##name(void) { Os_ResumeAllInterrupts(); }
FRIF_EXCLUSIVE_AREA(StateMachineNoNest)
FRIF_EXCLUSIVE_AREA(IpduCntTrigNoNest)
FRIF_EXCLUSIVE_AREA(BufferAndCntTrigNoNest)
FRIF_EXCLUSIVE_AREA(PayloadNoNest)
#undef FRIF_EXCLUSIVE_AREA

// The controller state, read and written inside the state area.
inline FrIf_StateType FrIf_ReadState(void) {
  SchM_Enter_FrIf_StateMachineNoNest();
  const FrIf_StateType s = FrIf_CC_States;
  SchM_Exit_FrIf_StateMachineNoNest();
  return s;
}
inline void FrIf_WriteState(FrIf_StateType s) {
  SchM_Enter_FrIf_StateMachineNoNest();
  FrIf_CC_States = s;
  SchM_Exit_FrIf_StateMachineNoNest();
}
