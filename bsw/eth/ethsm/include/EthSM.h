// The Ethernet state manager: the services that other modules call and the
// table types of its configuration.
#pragma once

#include "BswM_Types.h"
#include "ComM_Types.h"
#include "Dem_Types.h"
#include "Eth_GeneralTypes.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

#define ETHSM_VENDOR_ID 0x7FFFu
#define ETHSM_MODULE_ID 143u

typedef enum { ETHSM_USER_TCPIP = 0, ETHSM_USER_CDD = 1 } EthSM_NetworkUserType_ten;

typedef struct {
  void (*UserTrcvLinkStateChgFunc)(uint8 Network, EthTrcv_LinkStateType LinkState);  // may be null
  EthSM_NetworkUserType_ten NetworkUser_en;
} EthSM_NetworkUserConfig_tst;

typedef struct {
  const EthSM_NetworkUserConfig_tst* NetworkUserConfig_pcst;
  Dem_EventIdType DemEventId_u16;  // link loss, 0 = none
  uint8 idxEthTrcvRef_u8;
  NetworkHandleType comMNetHandleId_u8;
  uint8 NumOfNetworkUsers_u8;
} EthSM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void EthSM_MainFunction(void);
// Initialisation and the services other modules call. A NetworkHandle is
// the communication manager's channel.
void EthSM_Init(void);
Std_ReturnType EthSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode);
Std_ReturnType EthSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr);
// Indications of the Ethernet interface and the TCP/IP stack; CtrlIdx is the
// network's own index.
void EthSM_TrcvLinkStateChg(uint8 CtrlIdx, EthTrcv_LinkStateType TransceiverLinkState);
void EthSM_TrcvModeIndication(uint8 CtrlIdx, EthTrcv_ModeType TrcvMode);
Std_ReturnType EthSM_TcpIpModeIndication(uint8 CtrlIdx, TcpIp_StateType TcpIpState);
}
