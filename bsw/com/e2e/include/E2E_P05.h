/* E2E profile 5: CRC-16 (least significant byte first) and an 8-bit counter. */
#ifndef E2E_P05_H
#define E2E_P05_H

#include "E2E.h"

/* Declares the sender and receiver halves of profile 5, each with its own state that the matching
   init call must fill first. A check answers in two ways: the return value says whether the
   arguments were accepted, and Status holds the verdict on the message. E2E_P05MapStatusToSM
   combines both into one profile-independent status. */
typedef uint8 E2E_P05CheckStatusType;
#define E2E_P05STATUS_OK            0u
#define E2E_P05STATUS_NONEWDATA     1u
#define E2E_P05STATUS_ERROR         7u
#define E2E_P05STATUS_REPEATED      8u
#define E2E_P05STATUS_OKSOMELOST    32u
#define E2E_P05STATUS_WRONGSEQUENCE 64u

typedef struct {
  uint16 Offset;     /* bits */
  uint16 DataLength; /* bits */
  uint16 DataID;
  /* With 3, a counter step of 2 or 3 gives OKSOMELOST and 4 gives WRONGSEQUENCE. */
  uint8 MaxDeltaCounter;
} E2E_P05ConfigType;

typedef struct {
  uint8 Counter;
} E2E_P05ProtectStateType;

typedef struct {
  E2E_P05CheckStatusType Status;
  uint8 Counter;
} E2E_P05CheckStateType;

#ifdef __cplusplus
extern "C" {
#endif

Std_ReturnType E2E_P05ProtectInit(E2E_P05ProtectStateType* StatePtr);
Std_ReturnType E2E_P05Protect(const E2E_P05ConfigType* ConfigPtr, E2E_P05ProtectStateType* StatePtr,
                              uint8* DataPtr, uint16 Length);
Std_ReturnType E2E_P05CheckInit(E2E_P05CheckStateType* StatePtr);
Std_ReturnType E2E_P05Check(const E2E_P05ConfigType* ConfigPtr, E2E_P05CheckStateType* StatePtr,
                            const uint8* DataPtr, uint16 Length);
E2E_PCheckStatusType E2E_P05MapStatusToSM(Std_ReturnType CheckReturn, E2E_P05CheckStatusType Status);

#ifdef __cplusplus
}
#endif

#endif
