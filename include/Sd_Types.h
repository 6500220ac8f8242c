/* Set-state and current-state values that service discovery exchanges with the mode manager. */
#ifndef SD_TYPES_H
#define SD_TYPES_H

#include "Std_Types.h"

/* The set states are what the mode manager asks for, the current states what service discovery
   reports back. Both are plain uint8, so the compiler accepts one where the other is meant. */
typedef uint8 Sd_ServerServiceSetStateType;
#define SD_SERVER_SERVICE_DOWN 0u
#define SD_SERVER_SERVICE_AVAILABLE 1u

typedef uint8 Sd_ClientServiceSetStateType;
#define SD_CLIENT_SERVICE_RELEASED 0u
#define SD_CLIENT_SERVICE_REQUESTED 1u

typedef uint8 Sd_ConsumedEventGroupSetStateType;
#define SD_CONSUMED_EVENTGROUP_RELEASED 0u
#define SD_CONSUMED_EVENTGROUP_REQUESTED 1u

typedef uint8 Sd_ClientServiceCurrentStateType;
#define SD_CLIENT_SERVICE_DOWN 0u
#define SD_CLIENT_SERVICE_AVAILABLE 1u

typedef uint8 Sd_ConsumedEventGroupCurrentStateType;
#define SD_CONSUMED_EVENTGROUP_DOWN 0u
#define SD_CONSUMED_EVENTGROUP_AVAILABLE 1u

/* Here RELEASED and REQUESTED are reported values; the set states use the same words for requests. */
typedef uint8 Sd_EventHandlerCurrentStateType;
#define SD_EVENT_HANDLER_RELEASED 0u
#define SD_EVENT_HANDLER_REQUESTED 1u

#endif
