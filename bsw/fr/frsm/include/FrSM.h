// The FlexRay state manager: the services that other modules call.
#pragma once

#include "ComM_Types.h"
#include "Std_Types.h"

#define FRSM_MODULE_ID 142u
#define FRSM_INSTANCE_ID 0u

// Development errors.
#define FRSM_E_NULL_PTR 1u
#define FRSM_E_INV_HANDLE 2u
#define FRSM_E_UNINIT 3u
#define FRSM_E_INV_MODE 4u

// Service ids.
#define FRSM_SID_INIT 1u
#define FRSM_SID_REQUESTCOMMODE 2u
#define FRSM_SID_GETCURRENTCOMMODE 3u
#define FRSM_SID_ALLSLOTS 5u
#define FRSM_SID_SETECUPASSIVE 6u

// The cluster's configuration; timer durations count main-function calls.
struct FrSM_ConfigType_s {
  uint32 FrSM_Duration_Timer3;  // start-up supervision
  uint16 FrSMStartupRepetitions;
  uint16 FrSMStartupRepetitionsWithWakeup;
  uint32 FrSM_Duration_Timer2;  // start-up attempt
  uint16 FrSMWakeupRepetitions;
  uint32 FrSM_Duration_Timer1;  // wake-up / start-up delay
  NetworkHandleType ComMChannelId;
  boolean FrSMIsWakeupEcu;
  boolean FrSMDelayStartupWithoutWakeup;
  boolean FrSMCheckWakeupReason;
};
typedef struct FrSM_ConfigType_s FrSM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrSM_MainFunction_0(void);
// Initialisation and the services other modules call.
void FrSM_Init(const FrSM_ConfigType* ConfigPtr);
Std_ReturnType FrSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode);
Std_ReturnType FrSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr);
Std_ReturnType FrSM_SetEcuPassive(boolean FrSM_Passive);
Std_ReturnType FrSM_AllSlots(NetworkHandleType NetworkHandle);
}
