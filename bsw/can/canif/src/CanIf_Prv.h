// State and helpers shared by the parts of the CAN interface.
#pragma once

#include "CanIf.h"
#include "CanIf_Cfg.h"
#include "Det.h"
#include "Os.h"

// Exclusive areas: each suspends and resumes all interrupts (nesting).
#define CANIF_EXCLUSIVE_AREA(name)                                           \
  inline void SchM_Enter_CanIf_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_CanIf_##name(void) { Os_ResumeAllInterrupts(); }
CANIF_EXCLUSIVE_AREA(ControllerState)
CANIF_EXCLUSIVE_AREA(DynIdNoNest)
CANIF_EXCLUSIVE_AREA(TxMuxing)
CANIF_EXCLUSIVE_AREA(TxBufAccessNoNest)
CANIF_EXCLUSIVE_AREA(TxRxNotifNoNest)
CANIF_EXCLUSIVE_AREA(RxBufAccessNoNest)
CANIF_EXCLUSIVE_AREA(NewMsgRxWkpEvtNoNest)
#undef CANIF_EXCLUSIVE_AREA

// Largest SDU of a frame: 64 data bytes and 4 metadata bytes.
#define CANIF_MAX_SDU 68u
#define CANIF_MAX_DATA_CLASSIC 8u
#define CANIF_MAX_DATA_FD 64u

extern "C" {
// The module's RAM, readable by tools through the executable's symbols.
extern boolean CanIf_Init_Flag;
extern CanIf_ControllerStateType CanIf_ControllerState_0[CANIF_CFG_NUM_CONTROLLERS];
extern CanIf_NotifStatusType CanIf_TxConf_State[CANIF_CFG_NUM_CONTROLLERS];
extern uint8 CanIf_WakeUp_Event[CANIF_CFG_NUM_CONTROLLERS];
extern uint8 CanIf_NewMsg_Rx[CANIF_CFG_NUM_CONTROLLERS];
extern uint32 CanIf_Dynamic_CanTxPdu_CanId_0[CANIF_CFG_NUM_DYNAMIC_TX_PDUS];
extern uint8 CanIf_TxBuffer_0[CANIF_CFG_TX_BUFFER_SIZE];
extern boolean CanIf_TxBufferAllocated_0[CANIF_CFG_NUM_TX_PDUS];
extern boolean CanIf_HTHBusyStatusFlag_a_b_0[CANIF_CFG_NUM_BUFFER_GROUPS];
extern uint8 CanSduDataBuffer[CANIF_MAX_SDU];
}

namespace canif {

inline void ReportError(uint8 serviceId, uint8 errorId) {
  (void)Det_ReportError(CANIF_MODULE_ID, CANIF_INSTANCE_ID, serviceId, errorId);
}

// Bits 31..30 of a CAN identifier: 0 standard, 1 standard FD, 2 extended,
// 3 extended FD.
inline uint8 IdTypeOf(Can_IdType id) { return static_cast<uint8>(id >> 30); }
inline bool IsFdType(uint8 type) { return (type & 1u) != 0u; }

// Confirms a transmit PDU to its user with its target id.
void ConfirmToUser(const CanIf_TxPduInfo& pdu);

}  // namespace canif
