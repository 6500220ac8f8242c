// The measurement and calibration slave: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "Std_Types.h"

typedef uint8 Xcp_PduIdType;

// Xcp_Init ignores its argument.
typedef struct Xcp_ConfigType_s {
  uint8 Dummy_u8;
} Xcp_ConfigType;

typedef struct {
  uint8 XcpState_u8;  // Xcp_State_t, DISABLED reported as DISCONNECTED
  uint8 DaqState_u8;  // 1: a DAQ list has stopped since the last call
  uint8 StimState_u8;
  uint8 reserved_u8;
} Xcp_GetState_t;

typedef struct {
  uint8 status_u8;  // bit 0 processed, bit 1 overrun
  uint8 numOfReceivedStimdata_u8;
  uint16 reserved_u16;
} Xcp_EventChannelStatus_t;

extern "C" {
extern const Xcp_ConfigType Xcp_Config;

// Cyclic work, called from the OS task bodies.
void Xcp_MainFunction(void);
void Xcp_EthMainFunctionTx(void);
void Xcp_EventChannel_2_ms(void);
void Xcp_EventChannel_10_ms(void);
void Xcp_EventChannel_100_ms(void);
Xcp_EventChannelStatus_t Xcp_EventChannel(uint16 XcpEventChannelNumber_u16);

void Xcp_Init(const Xcp_ConfigType* ConfigPtr);

// The protocol layer's entries for its transport layers.
void Xcp_Receive(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId);
void Xcp_TxConfirmation(uint8 XcpTransportLayerId);

// Services offered to other modules.
void Xcp_SetControlMode(uint8 Xcp_CtlMode_u8);
uint8 Xcp_GetControlMode(void);
Xcp_GetState_t Xcp_GetState(void);
uint8 Xcp_GetConnectedTransportLayerId(uint8 ProtocolLayerId);
void Xcp_RetriggerTransmit(uint8 protLayerId);
void Xcp_Disconnect(uint8 protLayerId);
uint32 XcpAppl_GetTimestamp(void);

// CAN transport layer: called by the CAN interface.
void Xcp_CanIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void Xcp_CanIfTxConfirmation(PduIdType TxPduId);
Std_ReturnType Xcp_CanTransmit(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId, Xcp_PduIdType XcpTxPduId);
void Xcp_CanInit(uint8 XcpTransportLayerId, uint8 XcpInitStatus);
void Xcp_CanConnect(uint8 XcpTransportLayerId);
Std_ReturnType Xcp_CanDisconnect(uint8 XcpTransportLayerId);
void Xcp_CanTransportLayerCmd(const PduInfoType* XcpCmdPacketPtr, PduInfoType* XcpResPacketPtr,
                              uint8 XcpTransportLayerId);
Xcp_PduIdType Xcp_CanGetTxPduId(uint8 XcpPacketId, uint16 XcpEventChannelNumber, uint8 XcpTransportLayerId);

// Ethernet transport layers: called by the socket adaptor.
void Xcp_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void Xcp_SoAdIfTxConfirmation(PduIdType TxPduId);
void Xcp_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode);
Std_ReturnType Xcp_EthTransmit(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId, Xcp_PduIdType XcpTxPduId);
void Xcp_EthInit(uint8 XcpTransportLayerId, uint8 XcpInitStatus);
void Xcp_EthConnect(uint8 XcpTransportLayerId);
Std_ReturnType Xcp_EthDisconnect(uint8 XcpTransportLayerId);
void Xcp_EthTransportLayerCmd(const PduInfoType* XcpCmdPacketPtr, PduInfoType* XcpResPacketPtr,
                              uint8 XcpTransportLayerId);
Xcp_PduIdType Xcp_EthGetTxPduId(uint8 XcpPacketId, uint16 XcpEventChannelNumber, uint8 XcpTransportLayerId);
}
