// The UDP network management's run-time state and internal names, shared
// with its unit test and bench.
#pragma once

#include "Det.h"
#include "Nm.h"
#include "Os.h"
#include "SoAd.h"
#include "UdpNm.h"
#include "UdpNm_Cfg.h"

// Service ids.
#define UDPNM_SID_INIT 0x01u
#define UDPNM_SID_NETWORKREQUEST 0x02u
#define UDPNM_SID_NETWORKRELEASE 0x03u
#define UDPNM_SID_SETUSERDATA 0x04u
#define UDPNM_SID_GETUSERDATA 0x05u
#define UDPNM_SID_GETVERSIONINFO 0x09u
#define UDPNM_SID_GETPDUDATA 0x0Au
#define UDPNM_SID_GETSTATE 0x0Bu
#define UDPNM_SID_PASSIVESTARTUP 0x0Eu
#define UDPNM_SID_SOADIFTXCONFIRMATION 0x0Fu
#define UDPNM_SID_SOADIFRXINDICATION 0x10u
#define UDPNM_SID_CHECKREMOTESLEEPINDICATION 0x11u
#define UDPNM_SID_MAINFUNCTION 0x13u

// Development error ids.
#define UDPNM_E_NO_INIT 0x01u
#define UDPNM_E_INVALID_CHANNEL 0x02u
#define UDPNM_E_INVALID_PDUID 0x03u
#define UDPNM_E_INIT_FAILED 0x04u
#define UDPNM_E_PARAM_POINTER 0x12u

typedef uint8 UdpNm_NetworkStateType;
#define UDPNM_NETWORK_RELEASED_E 0u
#define UDPNM_NETWORK_REQUESTED_E 1u

typedef struct {
  UdpNm_TimerType ctSwFrTimer;  // the channel's clock; wraps, compared by differences
  UdpNm_TimerType MsgCyclePeriod;  // time from the last PDU to the next
  UdpNm_TimerType PrevMsgCycleTimestamp;
  UdpNm_TimerType PrevMsgTimeoutTimestamp;
  UdpNm_TimerType CurrentTicks;  // not used
  UdpNm_TimerType tiPreviousTicks;  // not used
  UdpNm_TimerType ctRepeatMessageTimer;  // start times
  UdpNm_TimerType ctNMTimeoutTimer;
  UdpNm_TimerType ctWaitBusSleepTimer;
  UdpNm_TimerType ctRemoteSleepIndTimer;
  PduInfoType Pdu_s;  // the transmit PDU over TxBuffer_au8
  Nm_StateType State_u8;
  UdpNm_NetworkStateType NetworkReqState_u8;
  uint8 RxBuffer_au8[UDPNM_MAX_PDU_LENGTH];
  uint8 TxBuffer_au8[UDPNM_MAX_PDU_LENGTH];
  uint8 UserDataBuffer_au8[UDPNM_MAX_PDU_LENGTH];
  Nm_ModeType Mode_u8;
  uint8 RxNodeId_u8;
  uint8 RxCtrlBitVector_u8;
  uint8 TxCtrlBitVector_u8;
  uint8 ImmediateNmTx_u8;  // immediate transmissions left
  boolean MsgTxStatus_b;   // transmission running
  boolean RxIndication_b;  // events since the last main function
  boolean TxConfirmation_b;
  boolean RxStatus_b;  // a PDU was received since the last bus sleep
  boolean stUdpNmComm_b;
  boolean stRemoteSleepInd_b;
  boolean TxTimeoutMonitoringActive_b;
} UdpNm_RamType;

extern "C" {
extern UdpNm_RamType UdpNm_RamData_s[UDPNM_NUM_CHANNELS];
}

// Exclusive areas: each suspends and resumes all interrupts.
#define UDPNM_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_UdpNm_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_UdpNm_##name(void) { Os_ResumeAllInterrupts(); }
UDPNM_EXCLUSIVE_AREA(MainFunctionNoNest)
UDPNM_EXCLUSIVE_AREA(ChangeStateNoNest)
UDPNM_EXCLUSIVE_AREA(UpdateTxPduDataNoNest)
UDPNM_EXCLUSIVE_AREA(SoAdIfRxIndicationNoNest)
UDPNM_EXCLUSIVE_AREA(SetUserDataNoNest)
UDPNM_EXCLUSIVE_AREA(GetUserDataNoNest)
UDPNM_EXCLUSIVE_AREA(GetPduDataNoNest)
UDPNM_EXCLUSIVE_AREA(GetStateNoNest)
#undef UDPNM_EXCLUSIVE_AREA
