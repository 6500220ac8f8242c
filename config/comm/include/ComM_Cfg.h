// The communication manager's configuration of this ECU: channels, users,
// partial-network clusters, the bus state managers behind each bus type, the
// Com signals of the partial-network request bits and the users' RTE ports.
#pragma once

#include "ComM.h"

#define COMM_NO_OF_CHANNELS 11u
#define COMM_NO_OF_USERS 17u
#define COMM_NO_OF_PNCS 3u
#define COMM_NO_OF_BUS_TYPES 5u
// Bus types that carry partial-network request aggregates (CAN, ETH, FR),
// and the channels that act as partial-network gateways.
#define COMM_NO_OF_EIRA_BUSES 3u
#define COMM_NO_OF_ERA_CHANNELS 1u
#define COMM_NO_SIGNAL 0xFFFFu
#define COMM_ECUGROUPCLASS_INIT 0u

typedef uint8 ComM_BusType;
#define COMM_BUS_TYPE_CAN 0u
#define COMM_BUS_TYPE_ETH 1u
#define COMM_BUS_TYPE_FR 2u
#define COMM_BUS_TYPE_INTERNAL 3u
#define COMM_BUS_TYPE_LIN 4u

enum ComM_NMVariantType : uint8 { FULL = 0u, LIGHT = 1u, NONE = 2u, PASSIVE = 3u };

typedef uint8 ComM_PncGatewayType;
#define COMM_GATEWAY_TYPE_ACTIVE 0u
#define COMM_GATEWAY_TYPE_PASSIVE 1u

typedef struct {
  const uint16* TxSigIdList_p;  // per PNC of Pncs_p: the Com signal of its request bit
  const uint8* Pncs_p;
  uint8 numPncs_u8;
  const uint8* DirectUsers_p;
  uint8 numDirectUsers_u8;
  const uint8* AllUsers_p;
  uint8 numAllUsers_u8;
  ComM_BusType BusType_e;
  ComM_NMVariantType ComMNmVariant_e;
  ComM_PncGatewayType PncGwType;
  uint32 NmLightTimeout_u32;           // main-function cycles
  uint16 TMinFullComModeDuration_u16;  // main-function cycles
  uint8 InhibitionInitValue_u8;
  boolean PncNmRequest;
  uint8 ComMChannelId_u8;
} ComM_ChannelType;

typedef struct {
  const uint8* DirectChannels_p;
  uint8 NumDirectChannels_u8;
  const uint8* Pncs_p;
  uint8 NumPnc_u8;
  uint8 NumAllChannels_u8;
} ComM_UsersType;

typedef struct {
  const uint8* Channels;
  uint8 NumChannels;
  const uint8* Users_p;
  uint8 NumUsers_u8;
  uint16 PrepareSleepTimer;  // PNC main-function cycles
} ComM_PncConfigStruct_t;

typedef struct {
  Std_ReturnType (*BusSm_RequestComMode)(NetworkHandleType, ComM_ModeType);
  Std_ReturnType (*BusSm_GetCurrentComMode)(NetworkHandleType, ComM_ModeType*);
} ComM_BusSmApiType;

extern "C" {
extern const ComM_ChannelType ComM_ChanelList[COMM_NO_OF_CHANNELS];
extern const ComM_UsersType ComM_UserList[COMM_NO_OF_USERS];
extern const ComM_PncConfigStruct_t ComM_PncList[COMM_NO_OF_PNCS];
extern const ComM_BusSmApiType ComM_BusSmApi[COMM_NO_OF_BUS_TYPES];
extern const uint16 ComM_EIRA_RxSig[COMM_NO_OF_EIRA_BUSES][COMM_NO_OF_PNCS];
extern const uint16 ComM_ERA_RxSig[COMM_NO_OF_ERA_CHANNELS][COMM_NO_OF_PNCS];

// The users' RTE mode ports: calls the port of the users that have one.
void ComM_Rte_Switch_UM_currentMode(ComM_UserHandleType UserId, ComM_ModeType lowestMode);

// Module entries that the generated functions call.
void ComM_LChannelMainFunction(NetworkHandleType ChannelIndex);
void ComM_LPncMainFunction(PNCHandleType PncIndex);
void ComM_EIRA_CallBack(uint8 PnBusId);
void ComM_ERA_CallBack(uint8 PnBusId, ComM_PncGatewayType channelGwType);
void ComM_LUpdateChannelModes(NetworkHandleType Channel, ComM_ModeType PreviousMode,
                              ComM_ModeType CurrentMode);
// The internal bus: accepts every request and reports the channel's own mode.
Std_ReturnType ComM_Dummy_RequestComMode(NetworkHandleType Channel, ComM_ModeType ComMode);
Std_ReturnType ComM_Dummy_GetCurrentComMode(NetworkHandleType Channel, ComM_ModeType* ComMode);
}
