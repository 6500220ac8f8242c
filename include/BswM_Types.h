/*
 * Types of the mode manager's request ports: the generic user request and the
 * states that the bus state managers report to it.
 */
#ifndef BSWM_TYPES_H
#define BSWM_TYPES_H

#include "Std_Types.h"

typedef uint16 BswM_UserType;
typedef uint16 BswM_ModeType;

typedef uint8 CanSM_BswMCurrentStateType;
#define CANSM_BSWM_NO_COMMUNICATION 0u
#define CANSM_BSWM_SILENT_COMMUNICATION 1u
#define CANSM_BSWM_FULL_COMMUNICATION 2u
#define CANSM_BSWM_BUS_OFF 3u
#define CANSM_BSWM_CHANGE_BAUDRATE 4u

typedef uint8 EthSM_NetworkModeStateType;
#define ETHSM_STATE_OFFLINE 0u
#define ETHSM_STATE_WAIT_TRCVLINK 1u
#define ETHSM_STATE_WAIT_ONLINE 2u
#define ETHSM_STATE_ONLINE 3u
#define ETHSM_STATE_ONHOLD 4u
#define ETHSM_STATE_WAIT_OFFLINE 5u
#define ETHSM_SUBSTATE_OFFLINE_WAIT_CTRLMODE 6u
#define ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_ACTIVE 8u
#define ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_DOWN 9u

/* The ECU_PASSIVE variant of a state is the state plus 1. */
typedef uint8 FrSM_BswM_StateType;
#define FRSM_BSWM_READY 0u
#define FRSM_BSWM_READY_ECU_PASSIVE 1u
#define FRSM_BSWM_WAKEUP 2u
#define FRSM_BSWM_WAKEUP_ECU_PASSIVE 3u
#define FRSM_BSWM_STARTUP 4u
#define FRSM_BSWM_STARTUP_ECU_PASSIVE 5u
#define FRSM_BSWM_HALT_REQ 6u
#define FRSM_BSWM_HALT_REQ_ECU_PASSIVE 7u
#define FRSM_BSWM_KEYSLOT_ONLY 8u
#define FRSM_BSWM_KEYSLOT_ONLY_ECU_PASSIVE 9u
#define FRSM_BSWM_ONLINE 10u
#define FRSM_BSWM_ONLINE_ECU_PASSIVE 11u
#define FRSM_BSWM_ONLINE_PASSIVE 12u
#define FRSM_BSWM_ONLINE_PASSIVE_ECU_PASSIVE 13u
#define FRSM_BSWM_DEFAULT_MODE 14u

typedef uint8 LinSM_ModeType;
#define LINSM_FULL_COM 1u
#define LINSM_NO_COM 2u

#endif
