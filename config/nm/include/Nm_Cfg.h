// The network-management interface's configuration of this ECU: network
// handles to NM channels, the channels' bus types, the bus network
// managements' entries and the user callbacks.
#pragma once

#include "Nm.h"

typedef uint32 Nm_TimerType;
typedef uint8 Nm_BusType;
// The bus type is also the row number in Nm_BusNmApi, so these values must run from 0 without gaps
// and in the order of that table's rows.
#define NM_BUS_TYPE_CAN 0u
#define NM_BUS_TYPE_FR 1u
#define NM_BUS_TYPE_J1939 2u
#define NM_BUS_TYPE_UDP 3u
typedef uint8 Nm_ChannelType;
#define NM_ACTIVE_CHANNEL 0u
#define NM_PASSIVE_CHANNEL 1u

// One more than the highest handle, 8, because the handle itself is the index; it does not count
// the channels.
#define NM_CFG_NUM_HANDLES 9u
#define NM_CFG_NUM_CHANNELS 5u
#define NM_CFG_NUM_BUS_TYPES 4u
// Lies outside the channel numbers 0 to 4, so it has to be tested before a table value is used as
// an index.
#define NM_CFG_NO_CHANNEL 0xFFu

// The rows are initialised by position, so a change of field order must be made in the channel
// macro too.
typedef struct {
  Nm_TimerType ShutdownDelay;
  Nm_BusType BusNmType;
  Nm_ChannelType NmChannelType;
  uint8 ClusterIdx;
  // Leads back from the channel to its network handle, the reverse of Nm_HandleTable.
  NetworkHandleType comMHandle;
  boolean NmChannelSleepMaster;
  boolean NmSynchronizingNetwork;
} Nm_ConfigType;

// One row per bus type. Neighbouring entries such as release, request and passive start-up have
// the same signature, so the compiler does not notice if two of them are exchanged in the table.
typedef struct {
  Nm_ReturnType (*BusNm_NetworkRelease)(NetworkHandleType);
  Nm_ReturnType (*BusNm_NetworkRequest)(NetworkHandleType);
  Nm_ReturnType (*BusNm_PassiveStartUp)(NetworkHandleType);
  Nm_ReturnType (*BusNm_RequestBusSynchronization)(NetworkHandleType);
  Nm_ReturnType (*BusNm_CheckRemoteSleepIndication)(NetworkHandleType, boolean*);
  Nm_ReturnType (*BusNm_DisableCommunication)(NetworkHandleType);
  Nm_ReturnType (*BusNm_EnableCommunication)(NetworkHandleType);
  Nm_ReturnType (*BusNm_GetLocalNodeIdentifier)(NetworkHandleType, uint8*);
  Nm_ReturnType (*BusNm_GetNodeIdentifier)(NetworkHandleType, uint8*);
  Nm_ReturnType (*BusNm_GetPduData)(NetworkHandleType, uint8*);
  Nm_ReturnType (*BusNm_GetState)(NetworkHandleType, Nm_StateType*, Nm_ModeType*);
  Nm_ReturnType (*BusNm_GetUserData)(NetworkHandleType, uint8*);
  Nm_ReturnType (*BusNm_RepeatMessageRequest)(NetworkHandleType);
  Nm_ReturnType (*BusNm_SetUserData)(NetworkHandleType, const uint8*);
  Nm_ReturnType (*BusNm_SetSleepReadyBit)(NetworkHandleType, boolean);
} Nm_BusNmApiType;

// Entries may be null when the project has no callback for an event.
typedef struct {
  void (*PduRxIndication)(NetworkHandleType);
  void (*RemoteSleepCancellation)(NetworkHandleType);
  void (*RemoteSleepIndication)(NetworkHandleType);
  void (*StateChangeInd)(NetworkHandleType, Nm_StateType, Nm_StateType);
} Nm_UserCallbackType;

extern "C" {
// These extern declarations give the const tables external linkage; their definitions do not say
// extern themselves.
extern const NetworkHandleType Nm_HandleTable[NM_CFG_NUM_HANDLES];
extern const Nm_ConfigType Nm_ConfData_cs[NM_CFG_NUM_CHANNELS];
extern const Nm_BusNmApiType Nm_BusNmApi[NM_CFG_NUM_BUS_TYPES];
extern const Nm_UserCallbackType Nm_UserCallbacks;

// Entries of the bus types that do not offer a service.
Nm_ReturnType Nm_DummyRequestBusSynchronization(NetworkHandleType NetworkHandle);
// The pointer parameters of the dummies are accepted but not used, so output variables keep their
// old content.
Nm_ReturnType Nm_DummyCheckRemoteSleepIndication(NetworkHandleType NetworkHandle,
                                                 boolean* nmRemoteSleepIndPtr);
Nm_ReturnType Nm_DummyDisableCommunication(NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_DummyEnableCommunication(NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_DummyGetLocalNodeIdentifier(NetworkHandleType NetworkHandle, uint8* nmNodeIdPtr);
Nm_ReturnType Nm_DummyGetNodeIdentifier(NetworkHandleType NetworkHandle, uint8* nmNodeIdPtr);
Nm_ReturnType Nm_DummyGetPduData(NetworkHandleType NetworkHandle, uint8* nmPduData);
Nm_ReturnType Nm_DummyGetUserData(NetworkHandleType NetworkHandle, uint8* nmUserDataPtr);
Nm_ReturnType Nm_DummyRepeatMessageRequest(NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_DummySetUserData(NetworkHandleType NetworkHandle, const uint8* nmUserDataPtr);
Nm_ReturnType Nm_DummySetSleepReadyBit(NetworkHandleType NetworkHandle, boolean nmSleepReadyBit);

// The project's user callbacks.
void TestNm_RemoteSleepIndication(NetworkHandleType NetworkHandle);
void TestNm_RemoteSleepCancellation(NetworkHandleType NetworkHandle);
}
