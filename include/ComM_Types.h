/* Types of the communication manager shared with the bus state managers and the mode manager. */
#ifndef COMM_TYPES_H
#define COMM_TYPES_H

#include "ComStack_Types.h"

typedef uint8 ComM_ModeType;
#define COMM_NO_COMMUNICATION 0u
#define COMM_SILENT_COMMUNICATION 1u
#define COMM_FULL_COMMUNICATION 2u

typedef uint8 ComM_UserHandleType;

/* State of a partial-network cluster. */
typedef uint8 ComM_PncModeType;
#define PNC_REQUESTED 0u
#define PNC_READY_SLEEP 1u
#define PNC_PREPARE_SLEEP 2u
#define PNC_NO_COMMUNICATION 3u
#define PNC_FULL_COMMUNICATION 4u

#endif
