/* Network-management states, modes and results shared by the generic interface and the bus NMs. */
#ifndef NMSTACK_TYPES_H
#define NMSTACK_TYPES_H

#include "ComStack_Types.h"

typedef uint8 Nm_ReturnType;
#define NM_E_OK 0u
#define NM_E_NOT_OK 1u
#define NM_E_NOT_EXECUTED 2u

typedef uint8 Nm_StateType;
#define NM_STATE_UNINIT 0u
#define NM_STATE_BUS_SLEEP 1u
#define NM_STATE_PREPARE_BUS_SLEEP 2u
#define NM_STATE_READY_SLEEP 3u
#define NM_STATE_NORMAL_OPERATION 4u
#define NM_STATE_REPEAT_MESSAGE 5u
#define NM_STATE_SYNCHRONIZE 6u
#define NM_STATE_OFFLINE 7u

typedef uint8 Nm_ModeType;
#define NM_MODE_BUS_SLEEP 0u
#define NM_MODE_PREPARE_BUS_SLEEP 1u
#define NM_MODE_SYNCHRONIZE 2u
#define NM_MODE_NETWORK 3u

#endif
