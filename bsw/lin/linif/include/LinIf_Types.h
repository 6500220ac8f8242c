// The LIN interface's and LIN transport protocol's configuration types.
#pragma once

#include "ComStack_Types.h"
#include "Lin_GeneralTypes.h"
#include "Std_Types.h"

// Frame types of a frame-table row.
#define LINIF_FRAME_UNCONDITIONAL 9u
#define LINIF_FRAME_SPORADIC 7u
#define LINIF_FRAME_TYPE3 3u

// Schedule-entry frame indexes of the diagnostic slots.
#define LINIF_MRF_SLOT 0u
// These two values are entry frame indexes, so rows 0 and 1 of a channel's frame table are taken
// by the diagnostic slots.
#define LINIF_SRF_SLOT 1u

typedef struct {
  // The entries are indexes of the same kind as FrameIndex_u8 in a schedule entry, not PDU ids.
  const uint8* FrameList_pu8;  // sporadic slot: schedule frame indexes
  Lin_FrameCsModelType LinIfChecksumType_u8;
  uint16 PduDestId_u16;  // trigger transmit and transmit confirmation
  // Holds 16 bits despite its suffix; do not narrow it to a byte.
  uint16 PduId_u8;       // receive indication
  Lin_FramePidType Pid_u8;
  uint8 LengthOrNoSpoET_u8;
  uint8 FrameType_u8;
  uint8 SporadicType_u8;
  uint8 LinIfPduDirection_u8;  // 0 master response, 1 slave response
  uint8 LinIfRxIndCbkIdx_u8;
  uint8 LinIfTrigTxCbkIdx_u8;
  uint8 LinIfTxConfCbkIdx_u8;
} LinIf_FrameCfg_t;

// The index is one byte, so a schedule can address at most 256 frame rows.
typedef struct {
  uint8 Delay_u8;
  uint8 FrameIndex_u8;
} LinIf_SchEntry_t;

typedef struct {
  const LinIf_SchEntry_t* LinIfEntry_ps;
  uint8 NoOfScheduleEntries_u8;
  uint8 RunMode_u8;           // 0 continuous, 1 once
  uint8 LinIfResumePosition;  // 0 resume at the interrupted entry, 1 restart
} LinIf_SchTab_t;

// Gives a count for the schedule tables but none for the frame table, so a frame index outside the
// table cannot be detected from this structure. The configuration has to keep the indexes in
// range.
typedef struct {
  const LinIf_FrameCfg_t* FrameGenContainer_ps;
  const LinIf_SchTab_t* ScheduleTable_ps;
  uint8 NoOfScheduleTables_u8;
  uint8 TrcvChnlId_u8;
  uint8 TrcvEnabled_u8;
  uint8 TrcvWakeupEnabled_u8;
  // Its counterpart is LinIfChannelId in LinTp_ChannelConfig_t, which leads back from the
  // transport channel. The two must be changed together.
  uint8 LinTpChannelId;  // 0xFF: no transport protocol
  NetworkHandleType LinIfNetworkChnlId_u8;
  uint8 SleepFrmDelayCtr;
  uint8 LinIfMaxFrameTime;
} LinIf_ChnlCfg_Pb_t;

typedef struct {
  uint32 DrvWakupSource_u32;
  uint32 TrcvWakeupSrc_u32;
  uint8 DriverIndex_u8;
  uint8 ChannelIndex_u8;
  uint8 DrvWakeupEnabled_u8;
  uint8 LinIfStartUpState;  // 0 operational, otherwise asleep
} LinIf_ChnlCfg_Common_t;

// Reaching the driver through pointers keeps its functions out of the interface code. GetStatus_pf
// takes the address of a pointer, through which the driver hands back where the received data
// lies.
typedef struct {
  Std_ReturnType (*SendFrame_pf)(uint8 Channel, Lin_PduType* PduInfoPtr);
  Std_ReturnType (*DrvGoToSleep_pf)(uint8 Channel);
  Std_ReturnType (*DrvGoToSleepInternal_pf)(uint8 Channel);
  Std_ReturnType (*DrvWakeup_pf)(uint8 Channel);
  Std_ReturnType (*DrvCheckWakeup_pf)(uint8 Channel);
  Lin_StatusType (*GetStatus_pf)(uint8 Channel, uint8** Lin_SduPtr);
} LinIf_LinDrvFuns_t;

typedef void (*LinIf_TxConfCbk_t)(PduIdType id);
// The info structure is not const here, unlike in the receive callback, so the callee can fill in
// data and length. The return value tells whether it did.
typedef Std_ReturnType (*LinIf_TrigTxCbk_t)(PduIdType id, PduInfoType* info);
typedef void (*LinIf_RxIndCbk_t)(PduIdType id, const PduInfoType* info);

typedef struct {
  void (*User_GotoSleepClBk)(NetworkHandleType channel, boolean success);
  void (*User_WakeUpClBk)(NetworkHandleType channel, boolean success);
  void (*User_ScheduleClBk)(NetworkHandleType channel, LinIf_SchHandleType schedule);
} LinIf_CallBackFuncType_t;

typedef struct {
  const LinIf_ChnlCfg_Pb_t* LinIfChannel_ps;
  const uint8* LinIf_SporadicInfo_acs;  // per transmit PDU id: sporadic frame index, 0xFF none
  uint8 NoOfSporadicInfo_u8;
  const uint8* ChnlsFrmStartIndex_au8;
  // The one pointer here to writable data. The flags must lie in RAM even when the configuration
  // itself is constant.
  uint8* SporadicFlag;
  const LinIf_TxConfCbk_t* LinIf_TxCallbacks_ps;
  const LinIf_TrigTxCbk_t* LinIf_TxTriggCallbacks_ps;
  const LinIf_RxIndCbk_t* LinIf_RxCallbacks_ps;
  uint8 NoOfCallbacks_u8;
  const LinIf_CallBackFuncType_t* LinIf_CallBackFuncType_ps;
  const uint8* channelMappingTable_sc;
  uint8 NoOfMappings_u8;
  uint8 NoOfTxPduIds_u8;
  uint8 TpEnabled_u8;
  uint8 CfgSetNo_u8;
} LinIf_InternalConfigType;

typedef struct LinIf_ConfigType_s {
  const LinIf_InternalConfigType* linifGlobalConfigData_pcs;
  const Std_VersionInfoType* versionInfo_pcs;
} LinIf_ConfigType;

// Transport protocol.
typedef struct {
  uint8 RxNSduId_u8;
  uint8 NAD_u8;
  uint8 LinTpChannel_u8;
} LinTp_RxNSdu_t;

typedef struct {
  uint16 PduIdDest_u16;
  uint8 TxNSduId_u8;
  uint8 NAD_u8;
  uint8 LinTpChannel_u8;
  uint8 LinTpMaxNoBufReq_u8;
} LinTp_TxNSdu_t;

// Times are 16 bits wide, and the channel is named by network handle rather than by local index.
typedef struct {
  uint16 P2_u16;
  uint16 Enhanced_P2_u16;
  uint16 Srcf_u16;
  uint16 MaxRespPending_u16;
  uint8 BswMClBkSupport_u8;
  NetworkHandleType LinIfChannelId;
} LinTp_ChannelConfig_t;

typedef struct {
  const LinTp_RxNSdu_t* LinTp_RxNSdu_ps;
  const LinTp_TxNSdu_t* LinTp_TxNSdu_ps;
  uint8 MaxRxPdu_u8;
  uint8 MaxTxPdu_u8;
  const LinTp_ChannelConfig_t* LinTpChannel_ps;
  uint8 NoOfTpChannels_u8;
} LinTp_InternalConfigType;

typedef struct LinTp_ConfigType_s {
  const LinTp_InternalConfigType* lintpGlobalConfigData_pcs;
} LinTp_ConfigType;

// Message states of a transport-protocol channel.
typedef uint8 LinTp_MsgStateType;
// Transmit states run from 129 to 135 and receive states stay below 87, so one variable of
// LinTp_MsgStateType can hold either without ambiguity.
#define LINTP_TX_SF_READY_U8 129u
#define LINTP_TX_FF_READY_U8 130u
#define LINTP_TX_CF_READY_U8 131u
#define LINTP_TX_CF_PREPARE_U8 132u
#define LINTP_TX_LASTCF_READY_U8 133u
#define LINTP_TX_IDLE_U8 134u
#define LINTP_TX_ERROR_U8 135u
// Zero is a receive state, not idle: a variable that is merely zeroed reads as LINTP_RX_SF_U8.
// Idle has to be set explicitly, as 85 for receiving or 134 for transmitting.
#define LINTP_RX_SF_U8 0u
// 16 and 32 are 0x10 and 0x20, matching the frame type in the upper half of a LIN transport PCI
// byte.
#define LINTP_RX_FF_U8 16u
#define LINTP_RX_CF_U8 32u
#define LINTP_RX_COPY_CF_U8 83u
#define LINTP_RX_ERROR_U8 84u
#define LINTP_RX_IDLE_U8 85u
#define LINTP_RX_READY_U8 86u
