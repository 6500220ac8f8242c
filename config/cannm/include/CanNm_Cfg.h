// This ECU's CAN network management: two channels, one per CAN network with
// network management (network handles 3 and 4).
#pragma once

#include "CanNm.h"

#define CANNM_NUM_CHANNELS 2u
#define CANNM_NUM_HANDLES 5u
// Handle-table entry of a network handle without a CAN NM channel, and the
// byte position of a PDU field that is not sent.
#define CANNM_NO_CHANNEL 0xFFu
#define CANNM_PDU_OFF 0xFFu
// Largest NM PDU a channel may have: its buffers are this long.
#define CANNM_MAX_PDU_LENGTH 8u

// Times in microseconds.
typedef uint32 CanNm_TimerType;

typedef struct {
  CanNm_TimerType MsgCycleTime;          // NM PDU period
  CanNm_TimerType MsgCycleOffset;        // first PDU without immediate ones, and the gap after them
  CanNm_TimerType MsgTimeoutTime;        // transmit timeout
  CanNm_TimerType MsgReducedTime;        // period after a received PDU with bus-load reduction
  CanNm_TimerType ImmediateNmCycleTime;  // period of the immediate transmissions
  CanNm_TimerType NMTimeoutTime;
  CanNm_TimerType RepeatMessageTime;  // 0: repeat message is left at once
  CanNm_TimerType RemoteSleepIndTime;
  CanNm_TimerType WaitBusSleepTime;  // 0: prepare bus sleep is left at once
  PduIdType TxPduId;                 // the CAN interface's PDU
  NetworkHandleType NetworkHandle;
  uint8 PduLength_u8;
  uint8 NodeIdPos_u8;            // CANNM_PDU_OFF: no node id
  uint8 ControlBitVectorPos_u8;  // CANNM_PDU_OFF: no control bit vector
  uint8 NodeId_u8;
  uint8 UserDataLength_u8;  // user data at the end of the PDU
  uint8 ImmediateNmTransmissions_u8;
  boolean stChannelActive_b;
  boolean stBusLoadReductionActive_b;
  boolean ActiveWakeupBitEnabled_b;
} CanNm_ChannelConfigType;

// The argument of CanNm_Init; the compiled tables are used instead.
struct CanNm_ConfigType_s {
  const CanNm_ChannelConfigType* CanNm_ConfigData;
  Std_VersionInfoType versionInfo;
};

extern "C" {
extern const CanNm_ChannelConfigType CanNm_ChannelConfigData_cs[CANNM_NUM_CHANNELS];
// Network handle -> channel (CANNM_NO_CHANNEL: none).
extern const NetworkHandleType CanNm_HandleTable[CANNM_NUM_HANDLES];
}
