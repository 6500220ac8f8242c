/* E2E profile 2: CRC-8H2F in byte 0, 4-bit counter (0 to 15) in the low nibble
 * of byte 1, one data id per counter value. */
#ifndef E2E_P02_H
#define E2E_P02_H

#include "E2E.h"

/* Declares the sender and receiver interface of profile 2. It follows the pattern of profile 1,
   with a shared configuration type and separate protect and check states, but needs no header
   offsets or data id mode because the layout is fixed. The caller owns all records and passes them
   to each call. */
typedef uint8 E2E_P02CheckStatusType;
/* Same numbering as the profile 1 statuses, and likewise not that of the E2E_P_ values. */
#define E2E_P02STATUS_OK            0u
#define E2E_P02STATUS_NONEWDATA     1u
#define E2E_P02STATUS_WRONGCRC      2u
#define E2E_P02STATUS_SYNC          3u
#define E2E_P02STATUS_INITIAL       4u
#define E2E_P02STATUS_REPEATED      5u
#define E2E_P02STATUS_OKSOMELOST    6u
#define E2E_P02STATUS_WRONGSEQUENCE 7u

typedef struct {
  uint16 DataLength; /* bits */
  /* Indexed by the counter, whose 16 values 0 to 15 match the 16 entries. */
  uint8 DataIDList[16];
  uint8 MaxDeltaCounterInit;
  uint8 MaxNoNewOrRepeatedData;
  uint8 SyncCounterInit;
  uint16 Offset; /* not read: the header is always at byte 0 */
} E2E_P02ConfigType;

typedef struct {
  uint8 Counter;
} E2E_P02ProtectStateType;

typedef struct {
  uint8 LastValidCounter;
  uint8 MaxDeltaCounter;
  boolean WaitForFirstData;
  boolean NewDataAvailable;
  uint8 LostData;
  E2E_P02CheckStatusType Status;
  uint8 SyncCounter;
  uint8 NoNewOrRepeatedDataCounter;
} E2E_P02CheckStateType;

#ifdef __cplusplus
extern "C" {
#endif

Std_ReturnType E2E_P02ProtectInit(E2E_P02ProtectStateType* StatePtr);
Std_ReturnType E2E_P02Protect(const E2E_P02ConfigType* ConfigPtr, E2E_P02ProtectStateType* StatePtr,
                              uint8* DataPtr);
Std_ReturnType E2E_P02CheckInit(E2E_P02CheckStateType* StatePtr);
Std_ReturnType E2E_P02Check(const E2E_P02ConfigType* ConfigPtr, E2E_P02CheckStateType* StatePtr,
                            const uint8* DataPtr);
/* Takes the return code as well as the status, so keep both from the check. */
E2E_PCheckStatusType E2E_P02MapStatusToSM(Std_ReturnType CheckReturn, E2E_P02CheckStatusType Status,
                                          boolean profileBehavior);

#ifdef __cplusplus
}
#endif

#endif
