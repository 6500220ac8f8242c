// The CAN transport protocol's run-time state and internal names, shared
// with its unit test.
#pragma once

#include "CanIf.h"
#include "CanTp.h"
#include "CanTp_Cfg.h"
#include "Det.h"
#include "PduR.h"

#define CANTP_MODULE_ID 35u
#define CANTP_INSTANCE_ID 0u

// Service ids.
#define CANTP_INIT_SID 1u
#define CANTP_SHUTDOWN_SID 2u
#define CANTP_TRANSMIT_SID 3u
#define CANTP_MAINFUNCTION_SID 6u
#define CANTP_CANCELTRANSMIT_SID 8u
#define CANTP_TRIGGERTRANSMIT_SID 12u
#define CANTP_TXCONFIRMATION_SID 64u
#define CANTP_RXINDICATION_SID 66u

// Error ids (development and run-time).
#define CANTP_E_PARAM_CONFIG 0x01u
#define CANTP_E_PARAM_POINTER 0x03u
#define CANTP_E_UNINIT 0x20u
#define CANTP_E_INVALID_TX_ID 0x30u
#define CANTP_E_INVALID_RX_ID 0x40u
#define CANTP_E_PADDING 0x70u
#define CANTP_E_INVALID_TATYPE 0x90u
#define CANTP_E_OPER_NOT_SUPPORTED 0xA0u
#define CANTP_E_COM 0xB0u
#define CANTP_E_RX_COM 0xC0u
#define CANTP_E_TX_COM 0xD0u

// Channel states (index into the state functions).
#define CANTP_IDLE 0u
#define CANTP_TX_REQUEST_ACCEPTED 1u
#define CANTP_TX_WAIT_CONFIRMATION 2u
#define CANTP_TX_WAIT_FC 3u
#define CANTP_TX_SEND_CF 4u
#define CANTP_RX_REQUEST_ACCEPTED 5u
#define CANTP_RX_SEND_FC 6u
#define CANTP_RX_WAIT_FC_CONFIRMATION 7u
#define CANTP_RX_WAIT_CF 8u

// CanTp_State of a channel state.
#define CANTP_STATE_IDLE 0u
#define CANTP_STATE_TX 1u
#define CANTP_STATE_RX 2u

// Kinds of frame in progress (PciId).
#define CANTP_PCI_SF 0u
#define CANTP_PCI_SF_ESC 1u
#define CANTP_PCI_FF 2u
#define CANTP_PCI_FF_ESC 3u
#define CANTP_PCI_CF 4u
#define CANTP_PCI_FC 5u

// Frame types (high nibble of the PCI byte).
#define CANTP_FRAME_SF 0u
#define CANTP_FRAME_FF 1u
#define CANTP_FRAME_CF 2u
#define CANTP_FRAME_FC 3u

// Flow status.
#define CANTP_FS_CTS 0u
#define CANTP_FS_WAIT 1u
#define CANTP_FS_OVFL 2u

// STminTicks of a transfer whose first flow control is still to come.
#define CANTP_FIRST_FC 65u
// A confirmation slot that no channel holds.
#define CANTP_NO_CHANNEL 4u
#define CANTP_PADDING_BYTE 0x0Bu

typedef struct {
  uint8 RX_DL;
  uint8 PciId;
  uint8 FlowStatus;
  uint8 SN;
  uint8 BS;
  CanTp_SduIdType ActiveSduId;
  uint16 FcWait;
  uint16 BlockCfsRemaining;
  PduLengthType SduLengthRemaining;
  PduLengthType SduLength;
  CanTp_TickType InitialTicks;
  CanTp_TickType STminTicks;
} CanTp_ChannelType;

extern "C" {
extern uint8 CanTp_MainState;
extern const CanTp_ConfigType* CanTp_CfgPtr;
extern CanTp_TickType CanTp_MainFunctionTicks;
extern uint8 CanTp_SubState[CANTP_NUM_CHANNELS];
extern CanTp_ChannelType CanTp_Channel[CANTP_NUM_CHANNELS];
extern uint8 CanTp_TxConfirmationChannel[CANTP_NUM_CONFIRMATION_SLOTS];
extern const uint8 CanTp_State[9];
extern const uint8 CanTp_PciSize[6];
extern const uint8 CanTp_PciFrameType[6];
extern const uint8 CanTp_AddressSize[5];
extern const uint8 CanTp_CanDlTable[65];
}

// Ticks of an STmin byte received in a flow control.
CanTp_TickType CanTp_StMinToTicks(uint8 stmin);
