// The function inhibition manager. Permissions live in two banks of bits:
// readers see the published bank, the monitor fills the other one from the
// Dem's event status bytes and the two swap roles under the global interrupt
// lock, so a reader never sees a half-computed set. A full recomputation
// takes two main functions: one swaps and clears, the next evaluates.
#include "Det.h"
#include "Dem.h"
#include "FiM.h"
#include "FiM_Cfg.h"
#include "Os.h"

extern "C" {
// The module's RAM, readable by tools through the executable's symbols.
uint8 FiM_FIdStatusBitArray_au8[2][FIM_CFG_STATUS_BYTES];
uint8 FiM_CurrentIdx = 1u;
uint8 FiM_LastIdx = 0u;
FiM_Priv_MonitorStateType FiM_Priv_MonitorState_e = FIM_PRIV_MONSTATE_INIT;
Dem_EventIdType FiM_Priv_CurrentMonitoringEventId_uo = 0u;
boolean FiM_StatusInitialized_b = FALSE;
boolean FiM_DemInitStatus_b = FALSE;
}

namespace {

const FiM_ConfigType* FiM_ConfigPtr = nullptr;

void Report(uint8 service, uint8 error) { (void)Det_ReportError(FIM_MODULE_ID, FIM_INSTANCE_ID, service, error); }

// Whether mask holds for an event's UDS status byte.
bool MaskHolds(FiM_InhibitionMaskType mask, Dem_UdsStatusByteType status) {
  const bool failed = (status & 0x01u) != 0u;
  const bool notTested = (status & 0x40u) != 0u;
  switch (mask) {
    case FIM_LAST_FAILED:
      return failed;
    case FIM_NOT_TESTED:
      return notTested;
    case FIM_TESTED:
      return !notTested;
    case FIM_TESTED_AND_FAILED:
      return failed && !notTested;
    case FIM_FAILED_OR_NOT_TESTED:
      return failed || notTested;
    default:
      return false;
  }
}

void SetInhibited(uint8 bank, FiM_FunctionIdType fid) {
  const uint16 byte = fid / 8u;
  if (byte < FIM_CFG_STATUS_BYTES) {
    FiM_FIdStatusBitArray_au8[bank][byte] |= static_cast<uint8>(1u << (fid % 8u));
  }
}

// Sets the bits of every link of event whose mask holds; an event whose
// status cannot be read contributes nothing.
void EvaluateEvent(Dem_EventIdType event) {
  Dem_UdsStatusByteType status = 0u;
  if (Dem_GetEventStatus(event, &status) != E_OK) {
    return;
  }
  const FiM_ConfigType& cfg = *FiM_ConfigPtr;
  for (uint32 link = cfg.FiM_Cfg_NumOffsetEventptr[event]; link < cfg.FiM_Cfg_NumOffsetEventptr[event + 1u];
       ++link) {
    if (MaskHolds(cfg.FiM_CfgInhibitMaskMatrixptr[link], status)) {
      SetInhibited(FiM_CurrentIdx, cfg.FiM_CfgInhibitSourceMatrixptr[link]);
    }
  }
}

void ClearBank(uint8 bank) {
  for (uint8& b : FiM_FIdStatusBitArray_au8[bank]) {
    b = 0u;
  }
}

// One step of the cyclic recomputation.
void FiM_Priv_MonitorProc(void) {
  if (FiM_Priv_MonitorState_e == FIM_PRIV_MONSTATE_INIT) {
    Os_SuspendAllInterrupts();
    FiM_LastIdx = FiM_CurrentIdx;
    FiM_CurrentIdx = static_cast<uint8>(1u - FiM_CurrentIdx);
    Os_ResumeAllInterrupts();
    ClearBank(FiM_CurrentIdx);
    FiM_Priv_CurrentMonitoringEventId_uo = 1u;
    FiM_Priv_MonitorState_e = FIM_PRIV_MONSTATE_CHECK;
    return;
  }
  uint32 evaluated = 0u;
  while (FiM_Priv_CurrentMonitoringEventId_uo <= FIM_CFG_NUMBER_OF_DEM_EVENTS &&
         evaluated < FIM_CFG_EVENTS_PER_CYCLE) {
    EvaluateEvent(FiM_Priv_CurrentMonitoringEventId_uo);
    ++FiM_Priv_CurrentMonitoringEventId_uo;
    ++evaluated;
  }
  if (FiM_Priv_CurrentMonitoringEventId_uo > FIM_CFG_NUMBER_OF_DEM_EVENTS) {
    FiM_Priv_MonitorState_e = FIM_PRIV_MONSTATE_INIT;
    FiM_Priv_CurrentMonitoringEventId_uo = 0u;
  }
}

}  // namespace

extern "C" {

void FiM_Init(const FiM_ConfigType* FiMConfigPtr) {
  if (FiM_StatusInitialized_b != FALSE) {
    Report(FIM_SID_INIT, FIM_E_INIT_TWICE);
    return;
  }
  FiM_ConfigPtr = (FiMConfigPtr != nullptr) ? FiMConfigPtr : &FiMConfigSet;
  FiM_StatusInitialized_b = FALSE;
  FiM_DemInitStatus_b = FALSE;
  FiM_Priv_MonitorState_e = FIM_PRIV_MONSTATE_INIT;
  FiM_Priv_CurrentMonitoringEventId_uo = 0u;
  FiM_LastIdx = 0u;
  FiM_CurrentIdx = 1u;
  ClearBank(0u);
  ClearBank(1u);
  FiM_StatusInitialized_b = TRUE;
}

void FiM_DemInit(void) {
  if (FiM_StatusInitialized_b == FALSE) {
    Report(FIM_SID_DEMINIT, FIM_E_NOT_INITIALIZED);
    return;
  }
  if (FiM_DemInitStatus_b != FALSE) {
    Report(FIM_SID_DEMINIT, FIM_E_DEMINIT_TWICE);
    return;
  }
  FiM_DemInitStatus_b = TRUE;
  ClearBank(FiM_CurrentIdx);
  for (Dem_EventIdType event = 1u; event <= FIM_CFG_NUMBER_OF_DEM_EVENTS; ++event) {
    EvaluateEvent(event);
  }
  Os_SuspendAllInterrupts();
  FiM_LastIdx = FiM_CurrentIdx;
  Os_ResumeAllInterrupts();
}

void FiM_MainFunction(void) {
  if (FiM_StatusInitialized_b == FALSE) {
    Report(FIM_SID_MAINFUNCTION, FIM_E_NOT_INITIALIZED);
    return;
  }
  if (FiM_DemInitStatus_b == FALSE) {
    Report(FIM_SID_MAINFUNCTION, FIM_E_DEMINIT_NOT_CALLED);
    return;
  }
  FiM_Priv_MonitorProc();
}

Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType FID, boolean* Permission) {
  bool ok = true;
  if (FiM_StatusInitialized_b == FALSE) {
    Report(FIM_SID_GETFUNCTIONPERMISSION, FIM_E_NOT_INITIALIZED);
    ok = false;
  }
  if (FiM_DemInitStatus_b == FALSE) {
    Report(FIM_SID_GETFUNCTIONPERMISSION, FIM_E_DEMINIT_NOT_CALLED);
    ok = false;
  }
  if (FID < 1u || FID > FIM_CFG_NUMBER_OF_FIDS) {
    Report(FIM_SID_GETFUNCTIONPERMISSION, FIM_E_INVALID_FID);
    ok = false;
  }
  if (Permission == nullptr) {
    Report(FIM_SID_GETFUNCTIONPERMISSION, FIM_E_PARAM_POINTER);
    ok = false;
  }
  if (!ok) {
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  const bool inhibited = (FiM_FIdStatusBitArray_au8[FiM_LastIdx][FID / 8u] & (1u << (FID % 8u))) != 0u;
  Os_ResumeAllInterrupts();
  *Permission = inhibited ? FALSE : TRUE;
  return E_OK;
}

}  // extern "C"
