// The CAN state manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "Can_GeneralTypes.h"
#include "ComM_Types.h"

typedef struct CanSM_ConfigType_s CanSM_ConfigType;
struct CanSM_ConfigType_s {
  uint8 ConfigIndex;
};

// Network-mode state of one network.
typedef uint8 CanSM_NetworkModeStateType;
#define CANSM_BSM_S_NOCOM 0u
#define CANSM_BSM_S_SILENTCOM 1u
#define CANSM_BSM_S_FULLCOM 2u
#define CANSM_BSM_S_NOT_INITIALIZED 3u
#define CANSM_BSM_S_PRE_NOCOM 4u
#define CANSM_BSM_S_PRE_FULLCOM 5u
#define CANSM_BSM_S_CHANGE_BAUDRATE 6u

// Bus-off recovery state of one network.
typedef uint8 CanSM_BusOffRecoveryStateType;
#define CANSM_BOR_IDLE 1u
#define CANSM_S_BUS_OFF_CHECK 2u
#define CANSM_S_NO_BUS_OFF 3u
#define CANSM_S_BUS_OFF_RECOVERY_L1 4u
#define CANSM_S_RESTART_CC 5u
#define CANSM_S_RESTART_CC_WAIT 6u
#define CANSM_S_BUS_OFF_RECOVERY_L2 7u

extern "C" {
extern const CanSM_ConfigType CanSM_Config;

// Cyclic work, called from the OS task bodies.
void CanSM_MainFunction(void);
// Initialisation and the services other modules call.
void CanSM_Init(const CanSM_ConfigType* ConfigPtr);
// Called by the communication manager (and mode-manager actions): the mode a
// network is to reach, and the mode it has reached.
Std_ReturnType CanSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode);
Std_ReturnType CanSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr);
// Called by the CAN interface and the PDU router.
void CanSM_ControllerBusOff(uint8 ControllerId);
void CanSM_ControllerModeIndication(uint8 ControllerId, CanIf_ControllerModeType ControllerMode);
void CanSM_TransceiverModeIndication(uint8 TransceiverId, CanTrcv_TrcvModeType TransceiverMode);
void CanSM_ControllerErrorPassive(uint8 Controller);
// Stop and restart of a network's controllers after a transmit timeout.
void CanSM_TxTimeoutException(NetworkHandleType Channel);
// Baud-rate test and change of a network (by its communication-manager channel).
Std_ReturnType CanSM_CheckBaudrate(uint8 Indx_Network, const uint32 dBaudRate_u32);
Std_ReturnType CanSM_ChangeBaudrate(uint8 Indx_Network, const uint32 dBaudRate_u32);
// State queries.
Std_ReturnType CanSM_GetBusoff_Substate(uint8 ControllerId, CanSM_BusOffRecoveryStateType* BORStatePtr);
Std_ReturnType CanSM_GetNetworkMode_Substate(uint8 Indx_Network,
                                             CanSM_NetworkModeStateType* NetworkMode_SubstatePtr);
}
