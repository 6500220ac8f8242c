// This ECU's UDP network management: one channel on the untagged Ethernet
// network (network handle 5), sending through socket-adaptor PDU 17.
#pragma once

#include "UdpNm.h"

#define UDPNM_NUM_CHANNELS 1u
#define UDPNM_NUM_HANDLES 6u
// Handle-table entry of a network handle without a UDP NM channel, and the
// byte position of a PDU field that is not sent.
#define UDPNM_NO_CHANNEL 0xFFu
#define UDPNM_PDU_OFF 0xFFu
// Largest NM PDU a channel may have: its buffers are this long.
#define UDPNM_MAX_PDU_LENGTH 8u

// Times in microseconds of the channel's software clock.
typedef uint32 UdpNm_TimerType;

// One channel's configuration; UdpNm_Init takes a pointer to the table.
struct UdpNm_ConfigType_s {
  UdpNm_TimerType MsgCycleTime;          // NM PDU period
  UdpNm_TimerType MsgCycleOffset;        // first PDU without immediate ones, and the gap after them
  UdpNm_TimerType MsgTimeoutTime;        // transmit-timeout supervision
  UdpNm_TimerType ImmediateNmCycleTime;  // period of the immediate transmissions
  UdpNm_TimerType NMTimeoutTime;
  UdpNm_TimerType RepeatMessageTime;  // 0: repeat message is left at once
  UdpNm_TimerType RemoteSleepIndTime;
  UdpNm_TimerType WaitBusSleepTime;   // 0: prepare bus sleep is left at once
  UdpNm_TimerType MainFunctionPeriod;  // clock advance per main-function call
  PduIdType TxPduId;                   // the socket adaptor's PDU
  PduLengthType PduLength_u16;
  PduLengthType UserDataLength_u16;  // user data at the end of the PDU
  NetworkHandleType NetworkHandle;   // the generic NM's handle of the channel
  uint8 NodeIdPos_u8;                // UDPNM_PDU_OFF: no node id
  uint8 ControlBitVectorPos_u8;      // UDPNM_PDU_OFF: no control bit vector
  uint8 NodeId_u8;
  uint8 ImmediateNmTransmissions_u8;
  boolean stChannelActive_b;
};

typedef struct {
  const uint8* HandleMappingTable_pcu8;  // network handle -> channel (UDPNM_NO_CHANNEL: none)
} UdpNm_GlobalConfigType;

extern "C" {
extern const UdpNm_ConfigType UdpNm_ConfigData_cs[UDPNM_NUM_CHANNELS];
extern const uint8 UdpNm_HandleTable[UDPNM_NUM_HANDLES];
extern const UdpNm_GlobalConfigType UdpNm_GlobalConfigData_cs;
}
