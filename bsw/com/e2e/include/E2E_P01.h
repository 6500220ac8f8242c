/* E2E profile 1: 4-bit counter (0 to 14), CRC-8 SAE J1850 over data id and data. */
#ifndef E2E_P01_H
#define E2E_P01_H

#include "E2E.h"

/* Declares what a sender and a receiver need for profile 1. Both describe the message with the
   same configuration type, but a sender keeps a protect state and a receiver a check state, each
   set up by its own init function. The result of a check is then mapped to the profile-independent
   status that the state machine takes. */
typedef uint8 E2E_P01DataIDMode;
#define E2E_P01_DATAID_BOTH   0u
#define E2E_P01_DATAID_ALT    1u
#define E2E_P01_DATAID_LOW    2u
#define E2E_P01_DATAID_NIBBLE 3u

typedef uint8 E2E_P01CheckStatusType;
/* These numbers differ from the E2E_P_ values: 2 is a wrong CRC here but a wrong sequence there,
   so a status has to go through E2E_P01MapStatusToSM first. */
#define E2E_P01STATUS_OK            0u
#define E2E_P01STATUS_NONEWDATA     1u
#define E2E_P01STATUS_WRONGCRC      2u
#define E2E_P01STATUS_SYNC          3u
#define E2E_P01STATUS_INITIAL       4u
#define E2E_P01STATUS_REPEATED      5u
#define E2E_P01STATUS_OKSOMELOST    6u
#define E2E_P01STATUS_WRONGSEQUENCE 7u

typedef struct {
  uint16 CounterOffset;      /* bits */
  uint16 CRCOffset;          /* bits */
  uint16 DataID;
  uint16 DataIDNibbleOffset; /* bits */
  E2E_P01DataIDMode DataIDMode;
  /* Counted in bits like the offsets, so an 8-byte message has 64. */
  uint16 DataLength;         /* bits */
  uint8 MaxDeltaCounterInit;
  uint8 MaxNoNewOrRepeatedData;
  uint8 SyncCounterInit;
} E2E_P01ConfigType;

typedef struct {
  uint8 Counter;
} E2E_P01ProtectStateType;

typedef struct {
  uint8 LastValidCounter;
  uint8 MaxDeltaCounter;
  boolean WaitForFirstData;
  boolean NewDataAvailable;
  uint8 LostData;
  E2E_P01CheckStatusType Status;
  uint8 SyncCounter;
  uint8 NoNewOrRepeatedDataCounter;
} E2E_P01CheckStateType;

#ifdef __cplusplus
extern "C" {
#endif

Std_ReturnType E2E_P01ProtectInit(E2E_P01ProtectStateType* StatePtr);
Std_ReturnType E2E_P01Protect(const E2E_P01ConfigType* ConfigPtr, E2E_P01ProtectStateType* StatePtr,
                              uint8* DataPtr);
Std_ReturnType E2E_P01CheckInit(E2E_P01CheckStateType* StatePtr);
Std_ReturnType E2E_P01Check(const E2E_P01ConfigType* ConfigPtr, E2E_P01CheckStateType* StatePtr,
                            const uint8* DataPtr);
E2E_PCheckStatusType E2E_P01MapStatusToSM(Std_ReturnType CheckReturn, E2E_P01CheckStatusType Status,
                                          boolean profileBehavior);

#ifdef __cplusplus
}
#endif

#endif
