// The CAN transceiver driver. Every service reads and changes the
// transceivers' state inside the global uninterruptible section, so that
// the application thread's services and the device's actions and polls on
// the tool thread never see a half-made change. Indications and events are
// given inside the same section, in the order the state changed.
#include "CanTrcv.h"

#include "CanIf.h"
#include "CanTrcvDevice.h"
#include "CanTrcv_Hw.h"
#include "EcuM.h"
#include "VirtualDevice.h"

namespace {

// Size of the transceiver table. Loops over the configuration also stop here, so a seventeenth
// configured channel would get no hardware and stay unknown to the services.
constexpr uint32 kMaxChannels = 16;
constexpr uint8 kInstance = 0;

// Slot i belongs to channel_info[i] of the current configuration. The table owns its objects; a
// null slot means that neither the main nor the fallback provider gave hardware.
CanTrcv_Hw* CanTransceiver[kMaxChannels] = {};

// Both members are set or both are null, so a check of hw is enough before config is used.
struct Channel {
  const CanTrcv_ChannelConfigType* config;
  CanTrcv_Hw* hw;
};

// The configured transceiver with this id; no configuration, no match or no
// hardware behind the channel give a channel with null members.
Channel Find(uint8 Transceiver) {
  // Takes no lock itself. Callers hold VECUAutoLock for as long as they use the result, because an
  // initialisation on another thread deletes the transceivers.
  const CanTrcv_ConfigType* cfg = CanTrcv_CurrentConfigData;
  if (cfg == nullptr || cfg->channel_info == nullptr) return {nullptr, nullptr};
  for (uint32 i = 0; i < cfg->num_channels && i < kMaxChannels; ++i) {
    // The id is matched against ChannelId, not used as an index: if channel_info[2].ChannelId is
    // 7, Find(7) gives slot 2. With duplicate ids the first one that has hardware wins.
    if (cfg->channel_info[i].ChannelId == Transceiver && CanTransceiver[i] != nullptr) {
      return {&cfg->channel_info[i], CanTransceiver[i]};
    }
  }
  return {nullptr, nullptr};
}

// Returns the report's result so that a service can report and leave in one statement.
Std_ReturnType Error(uint8 api, uint8 error, boolean fromAction) {
  return CanTrcv_DETError(kInstance, api, error, fromAction);
}

bool Initialised() { return CanTrcv_CurrentConfigData != nullptr; }

// The common checks of the mode services: initialised, configured; a
// transceiver without control is reported and used.
bool Checked(uint8 api, uint8 Transceiver, boolean fromAction, Channel& ch) {
  // Tested before the lookup, since Find gives the same null members for a missing configuration
  // as for an unknown id, and the two have different error codes.
  if (!Initialised()) {
    (void)Error(api, CANTRCV_E_UNINIT, fromAction);
    return false;
  }
  ch = Find(Transceiver);
  if (ch.hw == nullptr) {
    (void)Error(api, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
    return false;
  }
  // Reported but not refused: the service carries on and can still return E_OK for a transceiver
  // that is not connected.
  if (ch.hw->IsConnected() == FALSE) (void)Error(api, CANTRCV_E_NO_TRCV_CONTROL, fromAction);
  return true;
}

}  // namespace

// Null until the first successful initialisation, which makes it the driver's "initialised" flag
// as well.
const CanTrcv_ConfigType* CanTrcv_CurrentConfigData = nullptr;
// While this is PN_DISABLED, the services for system data, the wake-up frame flag, and the timeout
// and silence flags return E_NOT_OK at once, without an error report. Initialisation does not
// reset it.
CanTrcv_PNActivationType CanTrcv_PNActivation = PN_ENABLED;

// ---- Services -----------------------------------------------------------------------

extern "C" {

// The wrappers here pass FALSE for fromAction, marking a call by the application. The device calls
// the _helper functions directly with TRUE.
void CanTrcv_Init(const CanTrcv_ConfigType* ConfigPtr) { CanTrcv_Init_helper(ConfigPtr, FALSE); }
Std_ReturnType CanTrcv_SetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType OpMode) {
  return CanTrcv_SetOpMode_helper(Transceiver, OpMode, FALSE);
}
Std_ReturnType CanTrcv_GetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode) {
  return CanTrcv_GetOpMode_helper(Transceiver, OpMode, FALSE);
}
Std_ReturnType CanTrcv_GetBusWuReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason) {
  return CanTrcv_GetBusWuReason_helper(Transceiver, reason, FALSE);
}
Std_ReturnType CanTrcv_SetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType TrcvWakeupMode) {
  return CanTrcv_SetWakeupMode_helper(Transceiver, TrcvWakeupMode, FALSE);
}
Std_ReturnType CanTrcv_CheckWakeup(uint8 Transceiver) { return CanTrcv_CheckWakeup_helper(Transceiver, FALSE); }
Std_ReturnType CanTrcv_CheckWakeFlag(uint8 Transceiver) { return CanTrcv_CheckWakeFlag_helper(Transceiver, FALSE); }
Std_ReturnType CanTrcv_SetPNActivationState(CanTrcv_PNActivationType ActivationState) {
  return CanTrcv_SetPNActivationState_helper(ActivationState, FALSE);
}

// Empty definitions of the two CanIf indications, so the driver's calls to them end here without
// effect.
void CanIf_ClearTrcvWufFlagIndication(uint8) {}
void CanIf_CheckTrcvWakeFlagIndication(uint8) {}

}  // extern "C"

// ---- Implementation -----------------------------------------------------------------

void CanTrcv_Init_helper(const CanTrcv_ConfigType* ConfigPtr, boolean fromAction) {
  // Null and the address of CanTrcv_ConfigData are both accepted and mean the same configuration.
  // Any other pointer is refused before the state is touched, so an earlier initialisation stays
  // in force.
  if (ConfigPtr != nullptr && ConfigPtr != &CanTrcv_ConfigData) {
    (void)Error(CANTRCV_SID_INIT, CANTRCV_E_PARAM_POINTER, fromAction);
    return;
  }
  VECUAutoLock lock;
  const CanTrcv_ConfigType* cfg = &CanTrcv_ConfigData;
  CanTrcv_CurrentConfigData = cfg;
  // Clears the whole table, not just the configured part, so a repeated initialisation neither
  // leaks transceivers nor leaves old ones behind. State held in the old objects, such as an
  // injected bus error, goes with them.
  for (uint32 i = 0; i < kMaxChannels; ++i) {
    delete CanTransceiver[i];
    CanTransceiver[i] = nullptr;
  }
  for (uint32 i = 0; i < cfg->num_channels && i < kMaxChannels; ++i) {
    const CanTrcv_ChannelConfigType& c = cfg->channel_info[i];
    CanTrcv_Hw* hw = CanTrcv_GetHw(c.ProviderId, c.HwId);
    // A null answer is the sign to try the second provider and hardware id pair of the channel.
    if (hw == nullptr) hw = CanTrcv_GetHw(c.FallbackProviderId, c.FallbackHwId);
    CanTransceiver[i] = hw;
    if (hw == nullptr) continue;  // the transceiver stays unknown to every service
    // Neither this report nor the next one ends the channel's set-up; the transceiver stays in the
    // table and gets its initial mode.
    if (hw->IsConnected() == FALSE) (void)Error(CANTRCV_SID_INIT, CANTRCV_E_NO_TRCV_CONTROL, fromAction);
    if (hw->IsBaudRateSupported() == FALSE) {
      (void)Error(CANTRCV_SID_INIT, CANTRCV_E_BAUDRATE_NOT_SUPPORTED, fromAction);
    }
    // Written straight to the hardware: the transition rules of CanTrcv_SetOpMode_helper do not
    // apply here, and neither CanIf nor the device is told.
    hw->SetOpMode(c.InitState);
  }
}

Std_ReturnType CanTrcv_SetOpMode_helper(uint8 Transceiver, CanTrcv_TrcvModeType OpMode, boolean fromAction) {
  // Held from the check to the indications, so the mode read as current cannot change before the
  // new one is written.
  VECUAutoLock lock;
  Channel ch;
  if (!Checked(CANTRCV_SID_SETOPMODE, Transceiver, fromAction, ch)) return E_NOT_OK;
  if (ch.config->HwPnSupport != FALSE) (void)ch.hw->GetSysErrStatus();
  const CanTrcv_TrcvModeType current = ch.hw->GetOpMode();
  switch (OpMode) {
    case CANTRCV_TRCVMODE_SLEEP:
      // Sleep is reached through standby. From normal, a direct request for sleep fails and the
      // mode stays normal; standby first and then sleep succeeds.
      if (current == CANTRCV_TRCVMODE_NORMAL) {
        return Error(CANTRCV_SID_SETOPMODE, CANTRCV_E_TRCV_NOT_STANDBY, fromAction);
      }
      break;
    case CANTRCV_TRCVMODE_STANDBY:
      // A sleeping transceiver leaves sleep through normal: sleep to standby fails, while sleep to
      // normal to standby succeeds. Normal itself can be requested from any mode.
      if (current == CANTRCV_TRCVMODE_SLEEP) {
        return Error(CANTRCV_SID_SETOPMODE, CANTRCV_E_TRCV_NOT_NORMAL, fromAction);
      }
      break;
    case CANTRCV_TRCVMODE_NORMAL:
      (void)ch.hw->GetSysErrStatus();
      break;
    // A value that is none of the three modes is refused before the mode is written. The device's
    // "Mode" action relies on this, as it checks no more than the byte range.
    default:
      return Error(CANTRCV_SID_SETOPMODE, CANTRCV_E_PARAM_TRCV_OPMODE, fromAction);
  }
  // The mode must be written before the two calls below, because the "Mode" event carries just the
  // id and its handler reads the mode back from the transceiver. Asking for the mode already in
  // force also passes through here and is indicated again.
  ch.hw->SetOpMode(OpMode);
  CanIf_TrcvModeIndication(Transceiver, OpMode);
  CanTrcv_ModeChanged(Transceiver);
  return E_OK;
}

namespace {

// GetOpMode and GetBusWuReason: the checks, then the value even without control.
template <class T, class Read>
Std_ReturnType ReadValue(uint8 api, uint8 Transceiver, T* out, boolean fromAction, Read read) {
  // Shared frame of the two read services, with the actual read passed in as a callable. On any
  // refusal the output is left as it was, so callers must look at the result before using the
  // value.
  VECUAutoLock lock;
  if (!Initialised()) return Error(api, CANTRCV_E_UNINIT, fromAction);
  if (out == nullptr) return Error(api, CANTRCV_E_PARAM_POINTER, fromAction);
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return Error(api, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
  // The report does not change the outcome: the value is still read and E_OK returned.
  if (ch.hw->IsConnected() == FALSE) (void)Error(api, CANTRCV_E_NO_TRCV_CONTROL, fromAction);
  *out = read(*ch.hw);
  return E_OK;
}

}  // namespace

Std_ReturnType CanTrcv_GetOpMode_helper(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode, boolean fromAction) {
  return ReadValue(CANTRCV_SID_GETOPMODE, Transceiver, OpMode, fromAction,
                   [](CanTrcv_Hw& hw) { return hw.GetOpMode(); });
}

Std_ReturnType CanTrcv_GetBusWuReason_helper(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason,
                                             boolean fromAction) {
  return ReadValue(CANTRCV_SID_GETBUSWUREASON, Transceiver, reason, fromAction,
                   [](CanTrcv_Hw& hw) { return hw.GetWakeupReason(); });
}

void CanTrcv_GetVersionInfo_helper(Std_VersionInfoType* versioninfo, boolean fromAction) {
  // Writes constants and touches no transceiver, so it needs neither the lock nor an initialised
  // driver.
  if (versioninfo == nullptr) {
    (void)Error(CANTRCV_SID_GETVERSIONINFO, CANTRCV_E_PARAM_POINTER, fromAction);
    return;
  }
  versioninfo->vendorID = CANTRCV_VENDOR_ID;
  versioninfo->moduleID = CANTRCV_MODULE_ID;
  versioninfo->sw_major_version = 1;
  versioninfo->sw_minor_version = 0;
  versioninfo->sw_patch_version = 38;
}

Std_ReturnType CanTrcv_SetWakeupMode_helper(uint8 Transceiver, CanTrcv_TrcvWakeupModeType TrcvWakeupMode,
                                            boolean fromAction) {
  VECUAutoLock lock;
  Channel ch;
  if (!Checked(CANTRCV_SID_SETWAKEUPMODE, Transceiver, fromAction, ch)) return E_NOT_OK;
  // Relies on CANTRCV_WUMODE_CLEAR being the highest enumerator; a mode added above it would be
  // refused here. The transceiver is checked first, so an unknown id hides a bad mode.
  if (TrcvWakeupMode > CANTRCV_WUMODE_CLEAR) {
    return Error(CANTRCV_SID_SETWAKEUPMODE, CANTRCV_E_PARAM_TRCV_WAKEUP_MODE, fromAction);
  }
  ch.hw->SetWakeupMode(TrcvWakeupMode);
  // Comes after the change because the event's handler reads the mode back through
  // CanTrcv_GetWakeupMode.
  CanTrcv_WakeupModeChanged(Transceiver, TrcvWakeupMode);
  return E_OK;
}

void CanTrcv_MainFunction_helper(void) {
  VECUAutoLock lock;
  if (!Initialised()) {
    (void)Error(CANTRCV_SID_MAINFUNCTION, CANTRCV_E_UNINIT, FALSE);
    return;
  }
  for (uint32 i = 0; i < CanTrcv_CurrentConfigData->num_channels && i < kMaxChannels; ++i) {
    CanTrcv_Hw* hw = CanTransceiver[i];
    if (hw == nullptr) continue;
    // Runs before the flag is read, so a wake flag that it sets is indicated in the same cycle.
    // The indication repeats in each cycle while the flag stays set.
    hw->RunMainFunction();
    if (hw->GetWakeFlag() == CANTRCV_FLAG_SET) CanIf_CheckTrcvWakeFlagIndication(static_cast<uint8>(hw->HwId()));
  }
}

Std_ReturnType CanTrcv_CheckWakeup_helper(uint8 Transceiver, boolean fromAction) {
  VECUAutoLock lock;
  if (!Initialised()) return Error(CANTRCV_SID_CHECKWAKEUP, CANTRCV_E_UNINIT, fromAction);
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return Error(CANTRCV_SID_CHECKWAKEUP, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
  // No wake-up reason is an ordinary answer, not a development error: E_NOT_OK comes back without
  // a report.
  if (ch.hw->HasWakeupReason() == FALSE) return E_NOT_OK;
  // EcuM gets the channel's configured wake-up source, not the transceiver id. The device's event
  // follows and reads the reason back from the transceiver.
  EcuM_SetWakeupEvent(ch.config->EcuMWakeupSourceId);
  CanTrcv_WakeReason(Transceiver);
  return E_OK;
}

void CanTrcv_MainFunctionDiagnostics_helper(void) {
  VECUAutoLock lock;
  const CanTrcv_ConfigType* cfg = CanTrcv_CurrentConfigData;
  // Returns quietly before initialisation, whereas CanTrcv_MainFunction_helper reports
  // CANTRCV_E_UNINIT.
  if (cfg == nullptr) return;
  for (uint32 i = 0; i < cfg->num_channels && i < kMaxChannels; ++i) {
    CanTrcv_Hw* hw = CanTransceiver[i];
    if (hw == nullptr) continue;
    hw->RunMainFunctionDiagnostics();
    const uint32 event = cfg->channel_info[i].DemEventId;
    // Event id 0 marks a channel without a production error; its diagnostics run but nothing is
    // reported.
    if (event != 0u) {
      // The status is reported in every run, not just on a change. A bus error injected now gives
      // FAILED from the next run on, and PASSED again once it is withdrawn.
      CanTrcv_UpdateDem(event, hw->IsBusErrorDetected() != FALSE ? DEM_EVENT_STATUS_FAILED : DEM_EVENT_STATUS_PASSED);
    }
  }
}

Std_ReturnType CanTrcv_GetTrcvSystemData_helper(uint8 Transceiver, uint32* TrcvSysData, boolean fromAction) {
  VECUAutoLock lock;
  // Asked before everything else, so with partial networking off even a null pointer or an
  // uninitialised driver gives a plain E_NOT_OK with no report.
  if (CanTrcv_PNActivation == PN_DISABLED) return E_NOT_OK;
  if (!Initialised()) return Error(CANTRCV_SID_GETTRCVSYSTEMDATA, CANTRCV_E_UNINIT, fromAction);
  if (TrcvSysData == nullptr) return Error(CANTRCV_SID_GETTRCVSYSTEMDATA, CANTRCV_E_PARAM_POINTER, fromAction);
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return Error(CANTRCV_SID_GETTRCVSYSTEMDATA, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
  if (ch.hw->IsConnected() == FALSE) (void)Error(CANTRCV_SID_GETTRCVSYSTEMDATA, CANTRCV_E_NO_TRCV_CONTROL, fromAction);
  *TrcvSysData = ch.hw->GetSysData();
  return E_OK;
}

Std_ReturnType CanTrcv_ClearTrcvWufFlag_helper(uint8 Transceiver, boolean fromAction) {
  VECUAutoLock lock;
  if (CanTrcv_PNActivation == PN_DISABLED) return E_NOT_OK;
  Channel ch;
  if (!Checked(CANTRCV_SID_CLEARTRCVWUFFLAG, Transceiver, fromAction, ch)) return E_NOT_OK;
  // The mode test comes first, so a sleeping transceiver keeps its flag untouched. E_OK is
  // returned in that case too, and also when the flag does not clear; the indication is what marks
  // a flag as cleared.
  if (ch.hw->GetOpMode() != CANTRCV_TRCVMODE_SLEEP && ch.hw->ClearWufFlag() == CANTRCV_FLAG_CLEARED) {
    ch.hw->SetOpMode(CANTRCV_TRCVMODE_STANDBY);
    CanIf_ClearTrcvWufFlagIndication(Transceiver);
  }
  return E_OK;
}

namespace {

// Common body of the two flag reads. The member pointer names a virtual function of CanTrcv_Hw, so
// the call still reaches the override of the actual transceiver.
Std_ReturnType ReadFlag(uint8 api, uint8 Transceiver, CanTrcv_TrcvFlagStateType* FlagState, boolean fromAction,
                        CanTrcv_TrcvFlagStateType (CanTrcv_Hw::*read)()) {
  VECUAutoLock lock;
  if (CanTrcv_PNActivation == PN_DISABLED) return E_NOT_OK;
  Channel ch = Find(Transceiver);
  // Before initialisation Find returns null members, so a call then ends here as an invalid
  // transceiver.
  if (ch.hw == nullptr) return Error(api, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
  if (FlagState == nullptr) return Error(api, CANTRCV_E_PARAM_POINTER, fromAction);
  *FlagState = (ch.hw->*read)();
  return E_OK;
}

}  // namespace

Std_ReturnType CanTrcv_ReadTrcvTimeoutFlag_helper(uint8 Transceiver, CanTrcv_TrcvFlagStateType* FlagState,
                                                  boolean fromAction) {
  return ReadFlag(CANTRCV_SID_READTRCVTIMEOUTFLAG, Transceiver, FlagState, fromAction, &CanTrcv_Hw::GetTimeOutFlag);
}

Std_ReturnType CanTrcv_ReadTrcvSilenceFlag_helper(uint8 Transceiver, CanTrcv_TrcvFlagStateType* FlagState,
                                                  boolean fromAction) {
  return ReadFlag(CANTRCV_SID_READTRCVSILENCEFLAG, Transceiver, FlagState, fromAction, &CanTrcv_Hw::GetSilenceFlag);
}

Std_ReturnType CanTrcv_ClearTrcvTimeoutFlag_helper(uint8 Transceiver, boolean fromAction) {
  VECUAutoLock lock;
  if (CanTrcv_PNActivation == PN_DISABLED) return E_NOT_OK;
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return Error(CANTRCV_SID_CLEARTRCVTIMEOUTFLAG, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
  // Does not look at the flag first, so clearing one that is already clear also returns E_OK.
  ch.hw->ClearTimeOutFlag();
  return E_OK;
}

Std_ReturnType CanTrcv_CheckWakeFlag_helper(uint8 Transceiver, boolean fromAction) {
  VECUAutoLock lock;
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return Error(CANTRCV_SID_CHECKWAKEFLAG, CANTRCV_E_INVALID_TRANSCEIVER, fromAction);
  // The state of the flag reaches the caller through the indication alone; the result is E_OK
  // whether it is set or not.
  if (ch.hw->GetWakeFlag() == CANTRCV_FLAG_SET) CanIf_CheckTrcvWakeFlagIndication(Transceiver);
  return E_OK;
}

Std_ReturnType CanTrcv_SetPNActivationState_helper(CanTrcv_PNActivationType ActivationState, boolean fromAction) {
  VECUAutoLock lock;
  if (!Initialised()) return Error(CANTRCV_SID_SETPNACTIVATIONSTATE, CANTRCV_E_UNINIT, fromAction);
  // Applies to the whole driver, not to one transceiver, and takes effect at the next call of a
  // service that tests it.
  CanTrcv_PNActivation = ActivationState;
  return E_OK;
}

// ---- Operations for tools ---------------------------------------------------------------

Std_ReturnType CanTrcv_InjectWakeupReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType reason) {
  // The operations for tools from here on answer an unknown transceiver with E_NOT_OK or null and
  // report no development error.
  VECUAutoLock lock;
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return E_NOT_OK;
  ch.hw->InjectWakeupReason(reason);
  return E_OK;
}

CanTrcv_InternalTestData* CanTrcv_GetTestData(uint8 Transceiver) {
  VECUAutoLock lock;
  Channel ch = Find(Transceiver);
  // Null has two meanings that the caller cannot tell apart: no such transceiver, or hardware
  // without test data.
  return ch.hw != nullptr ? ch.hw->GetTestData() : nullptr;
}

Std_ReturnType CanTrcv_GetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType* wumode) {
  VECUAutoLock lock;
  Channel ch = Find(Transceiver);
  // Both refusals are silent, so a tool's poll of the wake-up mode for an unknown id raises no
  // "DET" event.
  if (ch.hw == nullptr || wumode == nullptr) return E_NOT_OK;
  ch.hw->GetWakeupMode(wumode);
  return E_OK;
}

const CanTrcv_ConfigType* CanTrcv_GetInternalConfig(void) { return CanTrcv_CurrentConfigData; }

Std_ReturnType CanTrcv_InjectBusError(uint8 Transceiver, boolean errorFlag) {
  VECUAutoLock lock;
  Channel ch = Find(Transceiver);
  if (ch.hw == nullptr) return E_NOT_OK;
  // Only changes the transceiver. The production error is reported when
  // CanTrcv_MainFunctionDiagnostics_helper next runs, and only for a channel with a non-zero
  // DemEventId.
  ch.hw->InjectBusError(errorFlag);
  return E_OK;
}
