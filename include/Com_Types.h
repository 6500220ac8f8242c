/* Handles, status and I-PDU group vector of the signal-based communication module. */
#ifndef COM_TYPES_H
#define COM_TYPES_H

#include "ComStack_Types.h"

typedef uint16 Com_SignalIdType;
typedef uint16 Com_SignalGroupIdType;
typedef uint16 Com_IpduGroupIdType;

/* One bit per I-PDU group: group g is bit (g mod 8) of byte (g div 8); 1 = started or monitored. */
typedef uint8 Com_IpduGroupVector[10];

typedef uint8 Com_StatusType;
#define COM_UNINIT 0u
#define COM_INIT 1u

/* Further results of the Com services, beside E_OK and E_NOT_OK. */
#define COM_SERVICE_NOT_AVAILABLE 0x80u
#define COM_BUSY 0x81u

#endif
