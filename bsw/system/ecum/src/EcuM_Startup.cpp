// Start-up of the ECU state manager: phase one brings the ECU from the first
// instruction of the application thread to a running OS, phase two runs in
// the OS start-up hook.
#include "BswM.h"
#include "Det.h"
#include "EcuM_Prv.h"
#include "Mcu.h"
#include "NvM.h"
#include "Os.h"
#include "Rte_Main.h"
#include "woboVM.h"

extern "C" {

// Brings the state manager from nothing to a running OS and restores what the previous run stored
// about its shutdown. Phase one chooses and checks the configuration, turns the reset reason into
// wake-up events and starts the OS. Phase two then initialises SchM and BswM, relying on the
// configuration pointer and initialised flag set by phase one. The NvM callback later separates
// the stored shutdown target from the current one.
uint8 EcuM_Prv_dataPresentPhase_u8 = 0u;
boolean EcuM_Prv_flgIsModuleInitialised_b = FALSE;
const EcuM_ConfigType* EcuM_Qx_adrConfigPtr_st = nullptr;
boolean EcuM_Prv_flgIsStartupTwoCalled_ab[1] = {FALSE};
EcuM_ShutdownTargetInfoType EcuM_Prv_dataSelectedShutdownTarget_st = {0u, 0u};
EcuM_ShutdownTargetInfoType EcuM_Qx_dataShutdownInfo_st = {0u, 0u};
EcuM_ShutdownTargetInfoType EcuM_Prv_dataShutdownInfo_st = {0u, 0u};
boolean EcuM_Prv_flgNvMReadStatus_b = FALSE;

void EcuM_Prv_CheckConfiguration(const EcuM_ConfigType* config) {
  if (config == nullptr) {
    EcuM_ErrorHook(ECUM_E_HOOK_NULL_CONFIG);
    // The hash comparison below reads through the pointer, so a null one must stop here; a variant
    // outside the table is still compared.
    return;
  }
  bool inTable = false;
  for (const EcuM_ConfigType* entry : EcuM_EcuMConfigurations_cpcast) {
    if (entry == config) {
      inTable = true;
      break;
    }
  }
  if (!inTable) {
    EcuM_ErrorHook(ECUM_E_HOOK_CONFIG_NOT_IN_TABLE);
  }
  for (uint32 i = 0u; i < 16u; ++i) {
    if (config->PostBuildHash[i] != EcuM_Cfg_dataPreCompileHash_au8[i]) {
      EcuM_ErrorHook(ECUM_E_HOOK_CONFIGURATION_DATA_INCONSISTENT);
    }
  }
}

void EcuM_Init(void) {
  EcuM_Prv_dataPresentPhase_u8 = ECUM_PRV_PHASE_STARTUP_ONE;
  EcuM_AL_SetProgrammableInterrupts();
  EcuM_AL_DriverInitZero();

  EcuM_Qx_adrConfigPtr_st = EcuM_DeterminePbConfiguration();
  EcuM_Prv_CheckConfiguration(EcuM_Qx_adrConfigPtr_st);
  if (EcuM_Qx_adrConfigPtr_st == nullptr) {
    // Everything below reads the variant's record: start-up cannot go on.
    return;
  }
  const EcuM_ConfigType* const config = EcuM_Qx_adrConfigPtr_st;

  EcuM_AL_DriverInitOne(config);

  const Mcu_ResetType resetReason = Mcu_GetResetReason();
  if (resetReason != ECUM_CFG_NO_RESET_REASON) {
    for (const EcuM_Cfg_dataWkupSrcStruct_tst& source : EcuM_Cfg_idxWakeupSourcesPC_au32) {
      // Several sources may share one reset reason, so the search goes on after a match.
      if (source.ResetReason == resetReason) {
        EcuM_SetWakeupEvent(source.WakeupSourceId);
      }
    }
  }

  EcuM_Prv_dataSelectedShutdownTarget_st = config->DefaultShutdownTarget;
  if ((EcuM_Prv_dataPendingWakeupEvents_u32 == 0u) &&
      (EcuM_Prv_dataValidatedWakeupEvents_u32 == 0u)) {
    // Guarantees at least one wake-up reason. It is entered as validated, and the indication makes
    // the first validation pass report it.
    EcuM_Prv_dataValidatedWakeupEvents_u32 |= ECUM_CFG_DEFAULT_WAKEUP_SOURCE;
    EcuM_Prv_dataValWkpEventsInd_u32 |= ECUM_CFG_DEFAULT_WAKEUP_SOURCE;
  }

  // Must be set before the OS starts, because EcuM_StartupTwo gives up without it.
  EcuM_Prv_flgIsModuleInitialised_b = TRUE;
  EcuM_SwitchOsAppMode();

  if (Os_StartOS(config->DefaultAppMode) == FALSE) {
    return;
  }
  while (Os_Cbk_Idle() != FALSE) {
  }
  for (;;) {
    // Keeps phase one from returning once idling has ended.
    woboYield(0u);
  }
}

void EcuM_StartupTwo(void) {
  if (EcuM_Prv_flgIsModuleInitialised_b == FALSE) {
    (void)Det_ReportError(ECUM_MODULE_ID, 0u, ECUM_SID_STARTUPTWO, ECUM_E_UNINIT);
    return;
  }
  // Later calls have no effect, so SchM and BswM are initialised once.
  if (EcuM_Prv_flgIsStartupTwoCalled_ab[0] != FALSE) {
    return;
  }
  EcuM_Prv_dataPresentPhase_u8 = ECUM_PRV_PHASE_STARTUP_TWO;
  EcuM_Prv_flgIsStartupTwoCalled_ab[0] = TRUE;
  SchM_Init();
  BswM_Init(EcuM_Qx_adrConfigPtr_st->ModuleInitPtrPB.BswM_InitConfigPtr_cpst);
}

Std_ReturnType EcuM_Qx_NvMSingleBlockCallbackFunction(uint8 ServiceId, uint8 JobResult) {
  constexpr uint8 kReadAll = 12u;
  constexpr uint8 kService19 = 19u;
  if ((ServiceId == kReadAll) && (JobResult == NVM_REQ_OK)) {
    EcuM_Prv_flgNvMReadStatus_b = TRUE;
    Os_SuspendAllInterrupts();
    // The order matters: the block still holds the previous run's target, which must be saved
    // before the current selection replaces it. Marking the block as changed then lets NvM store
    // the new content.
    EcuM_Prv_dataShutdownInfo_st = EcuM_Qx_dataShutdownInfo_st;
    EcuM_Qx_dataShutdownInfo_st = EcuM_Prv_dataSelectedShutdownTarget_st;
    Os_ResumeAllInterrupts();
    (void)NvM_SetRamBlockStatus(ECUM_CFG_SHUTDOWN_INFO_BLOCK, TRUE);
    return E_OK;
  }
  // Acknowledged without further work; any other service or result gives E_NOT_OK.
  if ((ServiceId == kService19) && (JobResult == NVM_REQ_OK)) {
    return E_OK;
  }
  return E_NOT_OK;
}

}  // extern "C"
