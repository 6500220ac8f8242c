// The J1939 network management: address claiming for the ECU's J1939 nodes.
// Each node claims its preferred address with its 64-bit NAME in the Address
// Claimed message (PGN 0xEE00), defends it by NAME arbitration and, once it
// has lost it, answers with Cannot Claim Address (source address 254).
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "NmStack_Types.h"

#define J1939NM_MODULE_ID 34u
#define J1939NM_INSTANCE_ID 0u
#define J1939NM_VENDOR_ID 0x7FFFu

// Service ids.
#define J1939NM_SID_INIT 1u
#define J1939NM_SID_DEINIT 2u
#define J1939NM_SID_GETVERSIONINFO 3u
#define J1939NM_SID_MAINFUNCTION 4u
#define J1939NM_SID_NETWORKREQUEST 5u
#define J1939NM_SID_NETWORKRELEASE 6u
#define J1939NM_SID_GETSTATE 0x0Du
#define J1939NM_SID_GETBUSOFFDELAY 0x10u
#define J1939NM_SID_TXCONFIRMATION 0x40u
#define J1939NM_SID_RXINDICATION 0x42u
#define J1939NM_SID_REQUESTINDICATION 0x43u

// Development errors.
#define J1939NM_E_UNINIT 1u
#define J1939NM_E_REINIT 2u
#define J1939NM_E_PARAM_POINTER 0x10u
#define J1939NM_E_INVALID_PDU_SDU_ID 0x11u
#define J1939NM_E_INVALID_NETWORK_ID 0x12u
#define J1939NM_E_INVALID_PGN 0x13u
#define J1939NM_E_INVALID_PRIO 0x14u
#define J1939NM_E_INVALID_ADDRESS 0x15u
#define J1939NM_E_INVALID_NODE 0x16u

// Node states beyond the generic ones.
#define J1939NM_NODE_STARTUP_DELAY 8u
#define J1939NM_NODE_CLAIM_SENT 9u
#define J1939NM_NODE_ADDRESS_LOST 10u

// The Address Claimed PDU: 8 data bytes, then 4 bytes of identifier.
#define J1939NM_AC_PDU_LENGTH 12u
#define J1939NM_NULL_ADDRESS 0xFEu
#define J1939NM_GLOBAL_ADDRESS 0xFFu
#define J1939NM_PGN_ADDRESS_CLAIMED 0xEE00u
// A claim whose confirmation does not come, or whose transmission is
// refused, is sent again at most this many times; then the node gives up
// until its next claim and its main function reports development error 1
// once.
#define J1939NM_MAX_AC_RETRIES 3u

typedef uint8 J1939Nm_StatusType;
#define J1939NM_UNINIT 0u
#define J1939NM_INIT 1u

typedef struct {
  uint8 g_ComMChannelId;
  PduIdType g_RxPduId;
  PduIdType g_TxPduId;
  PduIdType g_TxCanIfPduId;
  uint8 g_FirstNodeChannelId;
  uint8 g_NumOfNodeChannels;
  uint8 J1939Nm_ChannelFlag;  // bit 0: address claiming; bit 1: offline before claiming
} J1939Nm_ChannelConfigType;

typedef struct {
  uint8* RxBuffPtr;  // 12 bytes: the node's own NAME for arbitration
  uint8* TxBuffPtr;  // 12 bytes: the node's Address Claimed PDU
  uint8 g_NodeId;
  uint8 g_NmChannelId;
  PduIdType g_RxPduId;
  PduIdType g_TxPduId;
  uint8 J1939Nm_PreferredAddress;
  uint8 J1939Nm_NodeFlag;  // bit 0: start-up delay after the claim
} J1939Nm_NodeChnlCfgType;

typedef struct {
  uint32 J1939Nm_IdentityNumber;
  uint16 J1939Nm_ManufacturerCode;
  uint8 J1939Nm_ECUInstance;
  uint8 J1939Nm_Function;
  uint8 J1939Nm_FunctionInstance;
  uint8 J1939Nm_IndustryGroup;
  uint8 J1939Nm_VehicleSystem;
  uint8 J1939Nm_VehicleSystemInstance;
  uint8 J1939Nm_ArbitraryAddressCapable;
} J1939Nm_NameConfigType;

typedef struct J1939Nm_ConfigType_s {
  const void* J1939Nm_InternalConfigPtr;
  const Std_VersionInfoType* VersionInfoptr;
} J1939Nm_ConfigType;

typedef struct {
  Nm_StateType g_currentChnlState;
  Nm_StateType g_previousChnlState;
  Nm_ModeType g_currentChnlMode;
  Nm_ModeType g_previousChnlMode;
  uint16 g_NumChannelsInOffline;
  uint8 J1939Nm_ChannelRamFlag;
} J1939Nm_ChnlVarType;

typedef struct {
  uint16 g_NodeChnlTimer;
  uint16 g_NodeChnlRandomDelayTimer;
  uint16 g_startUpDelayTimer;
  uint8 g_retryACTransmissionCnt;
  uint8 g_currentChnlState;
  Nm_ModeType g_currentChnlMode;
  uint8 J1939Nm_NodeChannelRamFlag;
} J1939Nm_NodeChnlVarType;

extern "C" {
// This ECU's tables (config/j1939nm).
extern const J1939Nm_ChannelConfigType J1939Nm_ChnlCfg_as[];
extern const J1939Nm_NodeChnlCfgType J1939Nm_NodeChnlCfg_as[];
extern const J1939Nm_NameConfigType J1939Nm_NameConfig_as[];
extern const uint8 J1939Nm_NumChannels;
extern const uint8 J1939Nm_NumNodes;
uint8 J1939Nm_GlobalToLocalMappingSwitch(NetworkHandleType channel);

// Cyclic work, called from the OS task bodies.
void J1939Nm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Nm_Init(const J1939Nm_ConfigType* ConfigPtr);
void J1939Nm_DeInit(void);
void J1939Nm_GetVersionInfo(Std_VersionInfoType* versionInfo);
Std_ReturnType J1939Nm_NetworkRelease(NetworkHandleType nmNetworkHandle);
Std_ReturnType J1939Nm_NetworkRequest(NetworkHandleType nmNetworkHandle);
Std_ReturnType J1939Nm_PassiveStartUp(NetworkHandleType nmNetworkHandle);
Std_ReturnType J1939Nm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
Std_ReturnType J1939Nm_GetBusOffDelay(NetworkHandleType network, uint8* delayCyclesPtr);
// Called by the CAN interface and the PDU router.
void J1939Nm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Nm_TxConfirmation(PduIdType TxPduId);
// Called by the request manager for a request of PGN 0xEE00.
void J1939Nm_RequestIndication(uint8 node, NetworkHandleType channel, uint32 requestedPgn, uint8 sourceAddress,
                               uint8 destAddress, uint8 priority);
}
