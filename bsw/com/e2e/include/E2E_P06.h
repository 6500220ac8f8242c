/* E2E profile 6: CRC-16, 16-bit length and 8-bit counter, every header byte
 * stored bit-reversed (E2E_BitReverseLookupTable), most significant byte first. */
#ifndef E2E_P06_H
#define E2E_P06_H

#include "E2E.h"

/* Declares profile 6, whose messages may vary in length between two configured bounds. Length is
   passed in bytes while the bounds are in bits, and the sender also writes it into the header,
   where the receiver compares it with the length it was given. The init calls must precede the
   first protect or check. */
typedef uint8 E2E_P06CheckStatusType;
#define E2E_P06STATUS_OK            0u
#define E2E_P06STATUS_NONEWDATA     1u
#define E2E_P06STATUS_ERROR         7u
#define E2E_P06STATUS_REPEATED      8u
#define E2E_P06STATUS_OKSOMELOST    32u
#define E2E_P06STATUS_WRONGSEQUENCE 64u

typedef struct {
  uint16 Offset;        /* bits */
  uint16 MinDataLength; /* bits */
  uint16 MaxDataLength; /* bits */
  uint16 DataID;
  uint8 MaxDeltaCounter;
} E2E_P06ConfigType;

typedef struct {
  uint8 Counter;
} E2E_P06ProtectStateType;

typedef struct {
  E2E_P06CheckStatusType Status;
  /* Last counter that arrived with a matching CRC and length; starts at 255 so that a first
     counter of 0 gives OK. */
  uint8 Counter;
} E2E_P06CheckStateType;

#ifdef __cplusplus
extern "C" {
#endif

Std_ReturnType E2E_P06ProtectInit(E2E_P06ProtectStateType* StatePtr);
Std_ReturnType E2E_P06Protect(const E2E_P06ConfigType* ConfigPtr, E2E_P06ProtectStateType* StatePtr,
                              uint8* DataPtr, uint16 Length);
Std_ReturnType E2E_P06CheckInit(E2E_P06CheckStateType* StatePtr);
Std_ReturnType E2E_P06Check(const E2E_P06ConfigType* ConfigPtr, E2E_P06CheckStateType* StatePtr,
                            const uint8* DataPtr, uint16 Length);
E2E_PCheckStatusType E2E_P06MapStatusToSM(Std_ReturnType CheckReturn, E2E_P06CheckStatusType Status);

#ifdef __cplusplus
}
#endif

#endif
