// What the LIN interface's parts (schedule engine, sleep and transceiver
// services, transport protocol) share inside the module.
#pragma once

#include "LinIf.h"
#include "Os.h"

// Channel states.
#define LINIF_CHANNEL_OPERATIONAL 1u
#define LINIF_CHANNEL_SLEEP 4u
#define LINIF_CHANNEL_GOTOSLEEP 5u
#define LINIF_CHANNEL_WAKEUP 7u

// Bits of ChannelStatusFlags_u8.
#define LINIF_FRAME_PENDING 0x01u
#define LINIF_SCHREQ_PENDING 0x02u
#define LINIF_TP_RXBUF_WAIT 0x04u
#define LINIF_TP_TXDATA_WAIT 0x08u
#define LINIF_MAXFRAME_RUNNING 0x80u

// Development errors and services.
#define LINIF_SID_INIT 1u
#define LINIF_SID_VERSION 3u
#define LINIF_SID_TRANSMIT 4u
#define LINIF_SID_SCHEDULEREQUEST 5u
#define LINIF_SID_GOTOSLEEP 6u
#define LINIF_SID_WAKEUP 7u
#define LINIF_SID_SETTRCVMODE 8u
#define LINIF_SID_GETTRCVMODE 9u
#define LINIF_SID_GETTRCVWAKEUPREASON 10u
#define LINIF_SID_SETTRCVWAKEUPMODE 11u
#define LINIF_SID_CANCELTRANSMIT 12u
#define LINIF_SID_CHECKWAKEUP 0x60u
#define LINIF_SID_MAINFUNCTION 0x80u
#define LINTP_SID_INIT 0x40u
#define LINTP_SID_TRANSMIT 0x41u
#define LINTP_SID_VERSION 0x42u
#define LINTP_SID_SHUTDOWN 0x43u
#define LINTP_SID_CHANGEPARAMETER 0x44u
#define LINTP_SID_CANCELTRANSMIT 0x46u
#define LINTP_SID_CANCELRECEIVE 0x47u

#define LINIF_E_UNINIT 0x00u
#define LINTP_E_UNINIT 0x02u
#define LINIF_E_ALREADY_INITIALIZED 0x10u
#define LINIF_E_NONEXISTENT_CHANNEL 0x20u
#define LINIF_E_PARAMETER 0x30u
#define LINIF_E_PARAM_POINTER 0x40u
#define LINIF_E_SCHEDULE_REQUEST_ERROR 0x51u
#define LINIF_E_TRCV_INV_MODE 0x53u
#define LINIF_E_TRCV_NOT_NORMAL 0x54u
#define LINIF_E_PARAM_WAKEUPSOURCE 0x55u

#define LINIF_VENDOR_ID 0x7FFFu

typedef struct {
  uint8 ChannelStateFlag_u8;
  uint8 ChannelStatusFlags_u8;
  uint8 DelayCount_u8;
  uint8 CurrentScheduleTable_u8;
  uint8 NewScheduleTable_u8;
  uint8 CurrentIndex_u8;
  uint8 SavedScheduleTable_u8;
  uint8 SavedIndex_u8;
  uint8 Temp_SpoFrmCount_u8;
  uint8 GotoSleepCtr;
  uint8 Wakeup_u8;
  uint8 sleepRequested_u8;
  uint8 wakeupRequested_u8;
  uint8 SlpGetStatus_u8;
  uint8 TransmitSRF_u8;
} LinIf_ChnlVar_t;

typedef struct {
  PduInfoType* PduStructure_ps;
  PduInfoType PduStructure_s;
  PduLengthType availableData;
  uint16 MsgLength_u16;
  uint16 RxNSduId_u16;
  uint16 RxMsgLength_u16;
  uint8 ChannelState_u8;  // 0 idle, 1 accepted, 2 transmitting, 3 receiving
  uint8 NAD_u8;
  LinTp_MsgStateType MsgState_u8;
  uint8 SequenceNumber_u8;
  uint8 MsgIndex_u8;
  uint8 DiagFrame_au8[8];
  uint8 RespPending_u8;
  uint8 MaxBufReq_u8;
  uint8 LocalTxNsduId_u8;
  uint8 NewPhysicalTxNsduId_u8;
  uint8 NewPhysicalReqFlag_u8;
  uint16 NewPhyMsgLength_u16;
  uint8 TpIndexIncrement;
} LinTp_ChnlVar_t;

#define LINIF_MAX_CHANNELS 1u
#define LINTP_MAX_CHANNELS 1u

extern "C" {
extern uint8 LinIf_Status_u8;
extern const LinIf_InternalConfigType* LinIf_Config_ps;
extern uint8 LinIf_EnabledCfgSet_u8;
extern LinIf_ChnlVar_t LinIf_ChnlVar_as[LINIF_MAX_CHANNELS];
extern uint8 LinTp_Status_u8;
extern const LinTp_InternalConfigType* LinTp_Config_ps;
extern LinTp_ChnlVar_t LinTp_ChnlVar_as[LINTP_MAX_CHANNELS];
extern uint16 LinTp_P2_au16[LINTP_MAX_CHANNELS];
extern uint16 LinTp_Srcf_au16[LINTP_MAX_CHANNELS];
extern uint16 LinTp_RespPending_au16[LINTP_MAX_CHANNELS];

// Configuration tables of this ECU (config/linif).
extern const LinIf_ChnlCfg_Common_t LinIf_ChnlCfg_Common_acs[];
extern const uint8 LinIf_NoOfChannels_u8;
extern const LinIf_LinDrvFuns_t LinIf_LinDrvFunc_acs[];
extern const uint8 LinIf_NoOfDrvs_u8;
}

namespace linif {

inline void Lock() { Os_SuspendAllInterrupts(); }
inline void Unlock() { Os_ResumeAllInterrupts(); }
void ReportError(uint8 apiId, uint8 errorId);
// Local channel of a network handle, or 0xFF.
uint8 Channel(NetworkHandleType handle);
const LinIf_ChnlCfg_Pb_t& Pb(uint8 ch);
const LinIf_LinDrvFuns_t& Drv(uint8 ch);
uint8 DrvChannel(uint8 ch);
// The frame of the running entry, 0xFF when the table has no such entry.
const LinIf_SchEntry_t* RunningEntry(uint8 ch);
void StatusCheck(uint8 ch, const LinIf_SchEntry_t& e);
void StatusCheckStep(uint8 ch, const LinIf_SchEntry_t& e);
// Go-to-sleep, sleep and wake-up sequences.
void GotoSleepHandover(uint8 ch);
void GotoSleepSequence(uint8 ch);
void WakeupSequence(uint8 ch);

}  // namespace linif

namespace lintp {

// The transport channel of LIN interface channel ch, or null.
LinTp_ChnlVar_t* Of(uint8 ch);
bool NewRequestWaiting(uint8 ch);
void HandOver(uint8 ch);
void StartStep(uint8 ch, const LinIf_SchEntry_t& e);
void MrfFrameTransfer(uint8 ch, uint8 delay);
void MrfMainFunction(uint8 ch);
void SrfHeaderTransfer(uint8 ch, uint8 delay);
void SrfMainFunction(uint8 ch);
// The channel goes back to idle (a wake-up from sleep).
void ResetChannel(uint8 ch);

}  // namespace lintp
