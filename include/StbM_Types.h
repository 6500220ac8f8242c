/* Types of the synchronised time-base manager shared with the time-synchronisation modules and its users. */
#ifndef STBM_TYPES_H
#define STBM_TYPES_H

#include "Std_Types.h"

/* Time-base id: 0 to 15 synchronised time bases, 16 to 31 offset time bases. */
typedef uint16 StbM_SynchronizedTimeBaseType;

/* Status bits: 0x01 timeout, 0x04 synchronised to gateway, 0x08 global time base, 0x10 leap into the future, 0x20 leap into the past. */
typedef uint8 StbM_TimeBaseStatusType;

typedef struct {
  StbM_TimeBaseStatusType timeBaseStatus;
  uint32 nanoseconds;
  uint32 seconds;
  uint16 secondsHi;
} StbM_TimeStampType;

typedef struct {
  uint8 userDataLength;
  uint8 userByte0;
  uint8 userByte1;
  uint8 userByte2;
} StbM_UserDataType;

/* Local time in nanoseconds, wrapping at 32 bits. */
typedef uint32 StbM_TimeStampRawType;

/* Notification event bits of a time base. */
typedef uint32 StbM_TimeBaseNotificationType;

#endif
