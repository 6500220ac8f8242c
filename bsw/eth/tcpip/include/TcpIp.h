// The TCP/IP stack: the services that other modules call.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

typedef struct TcpIp_ConfigType_s TcpIp_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void TcpIp_MainFunction(void);
// Initialisation and the services other modules call.
void TcpIp_Init(const TcpIp_ConfigType* ConfigPtr);
// Frame owner of IPv4 and ARP frames on an Ethernet-interface controller.
void TcpIp_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                        uint8* DataPtr, uint16 LenByte);
// The state manager's request for a controller's state; the stack tells it
// the state reached with EthSM_TcpIpModeIndication.
Std_ReturnType TcpIp_RequestComMode(uint8 CtrlIdx, TcpIp_StateType State);
}
