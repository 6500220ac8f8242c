// The FlexRay network management's configuration, run-time state and
// internal names, shared with its unit test.
#pragma once

#include "Det.h"
#include "FrIf.h"
#include "FrNm.h"
#include "Nm.h"
#include "Os.h"
#include "PduR.h"

// Fixes the identifiers, sizes and data layout of a FlexRay network management that serves one
// channel. Constant settings sit in FrNm_ChannelConfigType and changing values in FrNm_RamType;
// the arrays of both hold one element, so a channel index other than 0 is out of range.
// FrNm_HandleTable has FRNM_NUMBER_OF_HANDLES entries, which bounds any handle used as its index.
// The locking helpers generated at the end all suspend interrupts.
#define FRNM_MODULE_ID 32u
#define FRNM_INSTANCE_ID 0u
#define FRNM_VENDOR_ID 0x7FFFu
#define FRNM_SW_MAJOR_VERSION 3u
#define FRNM_SW_MINOR_VERSION 0u
#define FRNM_SW_PATCH_VERSION 0u

#define FRNM_E_UNINIT 1u
#define FRNM_E_INVALID_CHANNEL 2u
#define FRNM_E_NULL_POINTER 3u
#define FRNM_E_PDU_ID_INVALID 4u

#define FRNM_NUMBER_OF_HANDLES 8u
#define FRNM_NO_CHANNEL 255u
#define FRNM_PDU_LENGTH 8u
// One byte less than FRNM_PDU_LENGTH: TxUserDataBuff_au8 holds 7 bytes while the PDU buffers hold
// 8, so a copy into it must not use the PDU length.
#define FRNM_USER_DATA_LENGTH 7u
#define FRNM_STOPPED 0xFFFFu

typedef struct {
  uint16 MsgTimeoutCnt_u16;
  uint16 ReadySleepCnt_u16;
  uint16 RepeatMessageCnt_u16;
  uint16 RemoteSleepIndCnt_u16;
  uint16 InstanceId_u16;
  PduIdType TxPduId;
  PduIdType TxDataPduId;
  PduIdType PduRId;
  uint8 NodeId_u8;
  uint8 PduLength_u8;
  uint8 RepetitionCycle_u8;
  uint8 VotingCycle_u8;
  uint8 DataCycle_u8;
  NetworkHandleType nmNetworkId_u8;
  uint8 frsmClusterId;
} FrNm_ChannelConfigType;

typedef struct {
  Nm_StateType State_e;
  Nm_ModeType Mode_e;
  uint16 ctRepeatMessageCnt_u16;
  uint16 ctReadySleepCnt_u16;
  uint16 SyncLossTimeout;
  uint16 ctMsgTimeoutCnt_Vote_u16;
  uint16 ctMsgTimeoutCnt_Data_u16;
  uint16 ctRemoteSleepIndCnt_u16;
  uint8 TxBuffer_au8[FRNM_PDU_LENGTH];
  uint8 RxBuffer_au8[FRNM_PDU_LENGTH];
  uint8 TxUserDataBuff_au8[FRNM_USER_DATA_LENGTH];
  uint8 TxNmVote_u8;
  uint8 CBV_u8;
  uint8 RxNmVote_u8;
  boolean stRepeatMessage_b;
  boolean stNetworkRequested_b;
  boolean RxIndication_b;
  boolean RxStatus_b;
  boolean RxRepeatMsgInd_b;
  boolean stRemoteSleepInd;
  boolean stFrNmComm;
  boolean stStartupError_b;
} FrNm_RamType;

extern "C" {
extern const uint8 FrNm_HandleTable[FRNM_NUMBER_OF_HANDLES];
extern const FrNm_ChannelConfigType FrNm_ChannelConfigData_cs[1];
extern const uint8 FrNm_UserDataLen_au8[1];
extern FrNm_RamType FrNm_RamData_s[1];
extern PduInfoType FrNm_VotePduInfo_s[1];

// The per-channel workers behind the cyclic functions.
void FrNm_MainFunction(uint8 channel);
void FrNm_MainFunctionTx(uint8 channel, uint8 votingOffset, uint8 dataOffset);
void FrNm_SyncLossProc(uint8 channel);
}

// Exclusive areas: each suspends and resumes all interrupts.
#define FRNM_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_FrNm_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_FrNm_##name(void) { Os_ResumeAllInterrupts(); }
// Generates SchM_Enter_FrNm_ChangeStateNoNest and its Exit. All areas map to the same two OS
// calls, so areas of different names exclude each other too; an Enter without its Exit leaves
// interrupts suspended.
FRNM_EXCLUSIVE_AREA(ChangeStateNoNest)
FRNM_EXCLUSIVE_AREA(GetStateNoNest)
FRNM_EXCLUSIVE_AREA(GetPduDataNoNest)
FRNM_EXCLUSIVE_AREA(GetUserDataNoNest)
FRNM_EXCLUSIVE_AREA(MainFunctionTxNoNest)
FRNM_EXCLUSIVE_AREA(RxIndicationNoNest)
#undef FRNM_EXCLUSIVE_AREA
