// The Ethernet interface: the services that other modules call.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"

typedef struct EthIf_ConfigType_s EthIf_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void EthIf_MainFunctionRx(void);
void EthIf_MainFunctionTx(void);
// Initialisation and the services other modules call.
void EthIf_Init(const EthIf_ConfigType* ConfigPtr);
// Called by the Ethernet driver for every received frame: the driver's
// controller index, the frame type, whether it was broadcast, the 6-byte
// source address and the payload behind the 14-byte header.
void EthIf_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                        uint8* DataPtr, uint16 LenByte);
// Called by the Ethernet driver's main function after a mode change.
void EthIf_CtrlModeIndication(uint8 CtrlIdx, Eth_ModeType CtrlMode);
// Called by the transceiver driver's main function after a mode change.
void EthIf_TrcvModeIndication(uint8 TrcvIdx, EthTrcv_ModeType TrcvMode);
}
