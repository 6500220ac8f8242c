/* Socket-connection types of the socket adaptor shared with its users. */
#ifndef SOAD_TYPES_H
#define SOAD_TYPES_H

#include "ComStack_Types.h"

/* Index of a socket connection in the socket adaptor's table. */
typedef uint8 SoAd_SoConIdType;

typedef uint8 SoAd_SoConModeType;
#define SOAD_SOCON_OFFLINE 0u
#define SOAD_SOCON_RECONNECT 1u
#define SOAD_SOCON_ONLINE 2u

typedef uint16 SoAd_RoutingGroupIdType;

#endif
