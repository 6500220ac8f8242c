/* E2E profile 7: CRC-64, 32-bit length, counter and data id, every header byte
 * stored bit-reversed (E2E_BitReverseLookupTable), most significant byte first. */
#ifndef E2E_P07_H
#define E2E_P07_H

#include "E2E.h"

/* Declares profile 7, which works with 32-bit lengths and counters and carries the data id in the
   message itself, so that a receiver can compare it directly. The state keeps the counter between
   calls and must be initialised before the first one. */
typedef uint8 E2E_P07CheckStatusType;
#define E2E_P07STATUS_OK            0u
#define E2E_P07STATUS_NONEWDATA     1u
/* Differs from the 7 of profiles 5 and 6, so the shared init helper takes this value as a
   parameter and the shared mapping reaches it through its default branch. */
#define E2E_P07STATUS_ERROR         2u
#define E2E_P07STATUS_REPEATED      8u
#define E2E_P07STATUS_OKSOMELOST    32u
#define E2E_P07STATUS_WRONGSEQUENCE 64u

typedef struct {
  uint32 DataID;
  uint32 Offset;        /* bits */
  uint32 MinDataLength; /* bits */
  uint32 MaxDataLength; /* bits */
  uint32 MaxDeltaCounter;
} E2E_P07ConfigType;

typedef struct {
  uint32 Counter;
} E2E_P07ProtectStateType;

typedef struct {
  E2E_P07CheckStatusType Status;
  uint32 Counter;
} E2E_P07CheckStateType;

#ifdef __cplusplus
extern "C" {
#endif

Std_ReturnType E2E_P07ProtectInit(E2E_P07ProtectStateType* StatePtr);
Std_ReturnType E2E_P07Protect(const E2E_P07ConfigType* ConfigPtr, E2E_P07ProtectStateType* StatePtr,
                              uint8* DataPtr, uint32 Length);
Std_ReturnType E2E_P07CheckInit(E2E_P07CheckStateType* StatePtr);
Std_ReturnType E2E_P07Check(const E2E_P07ConfigType* ConfigPtr, E2E_P07CheckStateType* StatePtr,
                            const uint8* DataPtr, uint32 Length);
E2E_PCheckStatusType E2E_P07MapStatusToSM(Std_ReturnType CheckReturn, E2E_P07CheckStatusType Status);

#ifdef __cplusplus
}
#endif

#endif
