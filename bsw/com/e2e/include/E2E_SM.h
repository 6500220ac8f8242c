/* E2E state machine: judges a stream of profile check results over a window. */
#ifndef E2E_SM_H
#define E2E_SM_H

#include "E2E.h"

typedef uint8 E2E_SMStateType;
#define E2E_SM_VALID   0u
#define E2E_SM_DEINIT  1u
#define E2E_SM_NODATA  2u
#define E2E_SM_INIT    3u
#define E2E_SM_INVALID 4u

typedef struct {
  uint8 WindowSize;
  uint8 MinOkStateInit;
  uint8 MaxErrorStateInit;
  uint8 MinOkStateValid;
  uint8 MaxErrorStateValid;
  uint8 MinOkStateInvalid;
  uint8 MaxErrorStateInvalid;
} E2E_SMConfigType;

typedef struct {
  uint8* ProfileStatusWindow; /* WindowSize bytes owned by the caller */
  uint8 WindowTopIndex;
  uint8 OkCount;
  uint8 ErrorCount;
  E2E_SMStateType SMState;
} E2E_SMCheckStateType;

#ifdef __cplusplus
extern "C" {
#endif

Std_ReturnType E2E_SMCheckInit(E2E_SMCheckStateType* StatePtr, const E2E_SMConfigType* ConfigPtr);
Std_ReturnType E2E_SMCheck(E2E_PCheckStatusType ProfileStatus, const E2E_SMConfigType* ConfigPtr,
                           E2E_SMCheckStateType* StatePtr);

#ifdef __cplusplus
}
#endif

#endif
