/* Block id and request result of the NVRAM manager. */
#ifndef NVM_TYPES_H
#define NVM_TYPES_H

#include "Std_Types.h"

typedef uint16 NvM_BlockIdType;

/* Result of a block's last request. */
typedef uint8 NvM_RequestResultType;
#define NVM_REQ_OK 0u
#define NVM_REQ_NOT_OK 1u
#define NVM_REQ_PENDING 2u
#define NVM_REQ_INTEGRITY_FAILED 3u
#define NVM_REQ_BLOCK_SKIPPED 4u
#define NVM_REQ_NV_INVALIDATED 5u
#define NVM_REQ_CANCELED 6u
/* 7 (redundancy failed) is never produced by this NVRAM manager. */
#define NVM_REQ_REDUNDANCY_FAILED 7u
#define NVM_REQ_RESTORED_FROM_ROM 8u

#endif
