// The CAN network management's run-time state and internal names, shared
// with its unit test.
#pragma once

#include "CanIf.h"
#include "CanNm.h"
#include "CanNm_Cfg.h"
#include "Det.h"
#include "Nm.h"
#include "Os.h"

// Service ids.
#define CANNM_SID_PASSIVESTARTUP 0x01u
#define CANNM_SID_NETWORKREQUEST 0x02u
#define CANNM_SID_NETWORKRELEASE 0x03u
#define CANNM_SID_SETUSERDATA 0x04u
#define CANNM_SID_GETUSERDATA 0x05u
#define CANNM_SID_GETPDUDATA 0x0Au
#define CANNM_SID_GETSTATE 0x0Bu
#define CANNM_SID_DISABLECOMMUNICATION 0x0Cu
#define CANNM_SID_ENABLECOMMUNICATION 0x0Du
#define CANNM_SID_MAINFUNCTION 0x13u
#define CANNM_SID_RXINDICATION 0x42u
#define CANNM_SID_CHECKREMOTESLEEPINDICATION 0xD0u
#define CANNM_SID_GETVERSIONINFO 0xF1u

// Development error ids.
#define CANNM_E_NO_INIT 0x01u
#define CANNM_E_INVALID_CHANNEL 0x02u
#define CANNM_E_INVALID_PDUID 0x03u
#define CANNM_E_NET_START_IND 0x04u
#define CANNM_E_NETWORK_TIMEOUT 0x11u
#define CANNM_E_PARAM_POINTER 0x12u

// The active wake-up bit of the control bit vector.
#define CANNM_CBV_ACTIVE_WAKEUP 0x10u
// Clock advance per main-function call, in microseconds.
#define CANNM_MAIN_FUNCTION_PERIOD 10000u

typedef uint8 CanNm_NetworkStateType;
#define CANNM_NETWORK_RELEASED_E 0u
#define CANNM_NETWORK_REQUESTED_E 1u

typedef struct {
  PduInfoType Pdu_s;  // the transmit PDU over TxBuffer_au8
  CanNm_TimerType ctSwFrTimer;  // the channel's clock; wraps, compared by differences
  CanNm_TimerType MsgCyclePeriod;
  CanNm_TimerType PrevMsgCycleTimestamp;
  CanNm_TimerType PrevMsgTimeoutTimestamp;
  CanNm_TimerType ctRepeatMessageTimer;  // start times
  CanNm_TimerType ctNMTimeoutTimer;
  CanNm_TimerType ctWaitBusSleepTimer;
  CanNm_TimerType ctRemoteSleepIndTimer;
  uint8 RxBuffer_au8[CANNM_MAX_PDU_LENGTH];
  uint8 TxBuffer_au8[CANNM_MAX_PDU_LENGTH];
  Nm_StateType State_u8;
  Nm_ModeType Mode_u8;
  CanNm_NetworkStateType NetworkReqState_u8;
  uint8 UserDataBuffer_au8[CANNM_MAX_PDU_LENGTH];
  uint8 RxNodeId_u8;
  uint8 RxCtrlBitVector_u8;
  uint8 TxCtrlBitVector_u8;
  uint8 ImmediateNmTx_u8;
  boolean MsgTxStatus_b;
  boolean RxIndication_b;
  boolean TxConfirmation_b;
  boolean RxStatus_b;
  boolean stCanNmComm;
  boolean stRemoteSleepInd;
  boolean TxTimeoutMonitoringActive_b;
} CanNm_RamType;

extern "C" {
extern CanNm_RamType CanNm_RamData_s[CANNM_NUM_CHANNELS];
}

// Exclusive areas: each suspends and resumes all interrupts.
#define CANNM_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_CanNm_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_CanNm_##name(void) { Os_ResumeAllInterrupts(); }
CANNM_EXCLUSIVE_AREA(MainFunctionNoNest)
CANNM_EXCLUSIVE_AREA(ChangeStateNoNest)
CANNM_EXCLUSIVE_AREA(UpdateTxPduDataNoNest)
CANNM_EXCLUSIVE_AREA(RxIndicationNoNest)
CANNM_EXCLUSIVE_AREA(SetUserDataNoNest)
CANNM_EXCLUSIVE_AREA(GetUserDataNoNest)
CANNM_EXCLUSIVE_AREA(GetPduDataNoNest)
CANNM_EXCLUSIVE_AREA(GetStateNoNest)
CANNM_EXCLUSIVE_AREA(EnableCommunicationNoNest)
#undef CANNM_EXCLUSIVE_AREA
