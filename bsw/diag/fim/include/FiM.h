// The function inhibition manager: whether a software function (FID) may run,
// from the status bytes of the diagnostic events linked to it.
#pragma once

#include "Std_Types.h"

typedef uint16 FiM_FunctionIdType;
typedef uint8 FiM_InhibitionMaskType;

// Inhibition masks, evaluated on an event's UDS status byte.
#define FIM_LAST_FAILED 1u            // test failed
#define FIM_NOT_TESTED 2u             // test not completed this operation cycle
#define FIM_TESTED 3u                 // test completed this operation cycle
#define FIM_TESTED_AND_FAILED 4u      // completed and failed
#define FIM_FAILED_OR_NOT_TESTED 5u   // failed, or not completed

// The configuration: the links of event e are the entries from
// FiM_Cfg_NumOffsetEventptr[e] to FiM_Cfg_NumOffsetEventptr[e + 1] - 1 of the
// two matrices.
typedef struct FiM_ConfigType_s {
  const uint32* FiM_Cfg_NumOffsetEventptr;
  const FiM_FunctionIdType* FiM_CfgInhibitSourceMatrixptr;
  const FiM_InhibitionMaskType* FiM_CfgInhibitMaskMatrixptr;
} FiM_ConfigType;

#define FIM_MODULE_ID 11u
#define FIM_INSTANCE_ID 0u

#define FIM_SID_INIT 0u
#define FIM_SID_GETFUNCTIONPERMISSION 1u
#define FIM_SID_DEMINIT 3u
#define FIM_SID_MAINFUNCTION 5u

#define FIM_E_INVALID_FID 2u
#define FIM_E_PARAM_POINTER 4u
#define FIM_E_NOT_INITIALIZED 180u
#define FIM_E_DEMINIT_NOT_CALLED 183u
#define FIM_E_DEMINIT_TWICE 184u
#define FIM_E_INIT_TWICE 185u

// Monitor states of the cyclic recomputation.
typedef enum {
  FIM_PRIV_MONSTATE_INIT = 0,
  FIM_PRIV_MONSTATE_CHECK = 1,
  FIM_PRIV_MONSTATE_CALLBACK = 2
} FiM_Priv_MonitorStateType;

extern "C" {
// The configuration of this ECU (config/fim), taken when FiM_Init gets NULL.
extern const FiM_ConfigType FiMConfigSet;

// Cyclic work, called from the OS task bodies: one step of the recomputation.
void FiM_MainFunction(void);
// Initialisation; a second call is refused.
void FiM_Init(const FiM_ConfigType* FiMConfigPtr);
// TRUE in Permission while the function may run; E_NOT_OK (Permission
// unwritten) for an unknown function, a NULL pointer, or before FiM_Init and
// FiM_DemInit.
Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType FID, boolean* Permission);
// The Dem's notification at the end of its initialisation: the permissions
// are computed at once.
void FiM_DemInit(void);
}
