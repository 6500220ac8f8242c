/* Status, job result and mode shared by the flash driver, the flash EEPROM emulation, the memory interface and the NVRAM manager. */
#ifndef MEMIF_TYPES_H
#define MEMIF_TYPES_H

#include "Std_Types.h"

typedef uint8 MemIf_StatusType;
#define MEMIF_UNINIT 0u
#define MEMIF_IDLE 1u
#define MEMIF_BUSY 2u
#define MEMIF_BUSY_INTERNAL 3u

typedef uint8 MemIf_JobResultType;
#define MEMIF_JOB_OK 0u
#define MEMIF_JOB_FAILED 1u
#define MEMIF_JOB_PENDING 2u
#define MEMIF_JOB_CANCELED 3u
#define MEMIF_BLOCK_INCONSISTENT 4u
#define MEMIF_BLOCK_INVALID 5u

typedef uint8 MemIf_ModeType;
#define MEMIF_MODE_SLOW 0u
#define MEMIF_MODE_FAST 1u

#endif
