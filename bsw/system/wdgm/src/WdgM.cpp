// The watchdog manager. Checkpoint reports feed the alive counters and the
// deadline supervisions; the main function judges them every supervision
// cycle, derives each entity's local status and the global status, announces
// changes on the RTE mode ports and sets the hardware watchdogs' trigger
// conditions while the global status allows it.
#include "WdgM.h"

#include "BswM.h"
#include "Det.h"
#include "Os.h"
#include "Rte_Mode.h"
#include "WdgIf.h"
#include "WdgM_Cfg.h"

extern "C" {
// DEACTIVATED doubles as the mark for "not initialised": the main function and most services
// refuse to work while it is set, which also keeps them from using the configuration pointer while
// it is still null.
WdgM_GlobalStatusType WdgM_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
// Latch for a failed mode change. WdgM_SetMode writes STOPPED here, the next main function turns
// that into the global status, and only WdgM_Init puts it back to DEACTIVATED.
WdgM_GlobalStatusType WdgM_Prv_SetMode_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
// TRUE until the first deactivation has set the trigger conditions to zero.
boolean WdgM_Prv_FirstDeactivation_b = TRUE;
WdgM_ModeType WdgM_Mode = 0u;
const WdgM_ConfigType* WdgM_ConfigSetPtr = nullptr;
// FALSE makes the next alive step clear the counters instead of judging them, so a supervision
// cycle cut short by a mode change is not counted as a failure.
boolean WdgM_AliveSupervisionActive = FALSE;
// Main-function cycles spent in EXPIRED, compared with the mode's ExpiredSupervisionCycleTol.
uint16 WdgM_ExpiredSupervisionCycleCtr = 0u;
uint32 WdgM_MainFunction_Cnt_u32 = 0u;
// The entity id is stored together with its bitwise complement. Both start at 0, which is not a
// valid pair and therefore means that no entity has expired yet.
WdgM_SupervisedEntityIdType WdgM_FirstExpiredSupervisedEntityId = 0u;
WdgM_SupervisedEntityIdType WdgM_FirstExpiredSupervisedEntityId_Comp = 0u;
WdgM_Qx_FirstExpiredEntityInfoType WdgM_Qx_FirstExpiredEntityInfo_st = {};
uint8 WdgM_Qx_FirstExpiredEntity_Cnt_u8 = 0u;
}

namespace {

// Bits of an entity's new local status while it is supervised.
constexpr uint8 kBitFailed = 0x01u;
// The bits have the same values as the FAILED, EXPIRED and DEACTIVATED statuses, so a status with
// a single bit set can be stored and reported without conversion.
constexpr uint8 kBitExpired = 0x02u;
constexpr uint8 kBitDeactivated = 0x04u;

// States of the first-expiry debug record.
constexpr uint8 kRecordArmed = 1u;
// No code here leads back from this state: WdgM_Init arms the record only from 0, so the first
// expiry is kept across a repeated initialisation.
constexpr uint8 kRecordTaken = 2u;
constexpr uint8 kLocationAlive = 1u;
constexpr uint8 kLocationDeadlineMain = 2u;
constexpr uint8 kLocationDeadlineCheckpoint = 3u;
// Fills the id fields that do not apply: the checkpoint for an alive expiry, the entity for a
// deadline expiry.
constexpr uint8 kNoId = 0xFFu;

void ReportError(uint8 service, uint8 error) {
  (void)Det_ReportError(WDGM_MODULE_ID, WDGM_INSTANCE_ID, service, error);
}

const WdgM_PrvModeType& ModeOf(const WdgM_ConfigType* cfg, WdgM_ModeType mode) { return cfg->PtrToMode[mode]; }
// Needs a configuration and a mode within it, so callers check the global status first.
const WdgM_PrvModeType& CurrentMode() { return ModeOf(WdgM_ConfigSetPtr, WdgM_Mode); }
WdgM_SupervisedEntityDynType& Dyn(uint16 entity) {
  return *WdgM_SupervisedEntity[entity].PtrToSupervisedEntityDyn;
}

// ---------------------------------------------------------------------------
// Configuration check

bool AliveValid(const WdgM_AliveSupervisionType& a) {
  // The entity id is checked before it indexes the entity table in the next condition. Expected
  // indications must not be below MinMargin, because AliveStep subtracts the two as unsigned
  // numbers and a negative result would wrap to a huge lower limit.
  return (a.SupervisionReferenceCycle > 0u) && (a.SupervisedEntityId < WDGM_NO_OF_SUPERVISED_ENTITIES) &&
         (a.AliveSupervisionCheckpointId < WdgM_SupervisedEntity[a.SupervisedEntityId].NoOfCheckpoint) &&
         (a.ExpectedAliveIndications >= a.MinMargin);
}

bool DeadlineValid(const WdgM_DeadlineSupervisionType& d) {
  // The entity id must be in range before its checkpoint count can be read below. Equal limits are
  // rejected too, so DeadlineMin is strictly less than DeadlineMax.
  if ((d.DeadlineMin >= d.DeadlineMax) || (d.SupervisedEntityId >= WDGM_NO_OF_SUPERVISED_ENTITIES)) {
    return false;
  }
  const uint16 checkpoints = WdgM_SupervisedEntity[d.SupervisedEntityId].NoOfCheckpoint;
  return (d.StartCheckpointId < checkpoints) && (d.StopCheckpointId < checkpoints);
}

bool ModeValid(const WdgM_PrvModeType& m) {
  // The deadline count is limited because ArrangeDeadlines copies start values through a fixed
  // array of that size.
  if ((m.SupervisionCycle != WDGM_SUPERVISION_CYCLE_MS) ||
      (m.NoOfDeadlineSupervision > WDGM_MAX_DEADLINE_SUPERVISIONS)) {
    return false;
  }
  for (uint16 i = 0u; i < m.NoOfAliveSupervision; ++i) {
    if (!AliveValid(m.PtrToAliveSupervision[i])) {
      return false;
    }
  }
  for (uint16 i = 0u; i < m.NoOfDeadlineSupervision; ++i) {
    if (!DeadlineValid(m.PtrToDeadlineSupervision[i])) {
      return false;
    }
  }
  for (uint8 i = 0u; i < m.NoOfTrigger; ++i) {
    // Zero is the value SetTriggerConditions sends to withdraw triggering, so it cannot serve as a
    // regular condition.
    if (m.PtrToTrigger[i].TriggerConditionValue == 0u) {
      return false;
    }
  }
  return true;
}

bool ConfigValid(const WdgM_ConfigType* cfg) {
  // The initial mode must be an existing row, since WdgM_Init indexes the mode table with it.
  if ((cfg->NoOfMode == 0u) || (cfg->InitialMode >= cfg->NoOfMode)) {
    return false;
  }
  for (uint8 m = 0u; m < cfg->NoOfMode; ++m) {
    if (!ModeValid(cfg->PtrToMode[m])) {
      return false;
    }
  }
  return true;
}

// Used to refuse a mode that would switch a watchdog off, both at initialisation and for outside
// callers of WdgM_SetMode.
bool HasTriggerOff(const WdgM_PrvModeType& m) {
  for (uint8 i = 0u; i < m.NoOfTrigger; ++i) {
    if (m.PtrToTrigger[i].WdgMode == WDGIF_OFF_MODE) {
      return true;
    }
  }
  return false;
}

bool CallerAllowed(uint16 caller) {
  for (uint16 id : WdgM_CallerIds) {
    if (id == caller) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Expiry records

void RecordFirstExpiry(uint8 entity, uint16 checkpoint, TickType elapsed, uint8 location) {
  // Only the first expiry after arming is stored; later ones find the state at taken and change
  // nothing. For deadline expiries the checkpoint argument carries the index of the deadline
  // supervision.
  if (WdgM_Qx_FirstExpiredEntity_Cnt_u8 == kRecordArmed) {
    WdgM_Qx_FirstExpiredEntityInfo_st = {entity, checkpoint, elapsed, location};
    WdgM_Qx_FirstExpiredEntity_Cnt_u8 = kRecordTaken;
  }
}

// An entity is recorded while the record and its stored complement differ.
bool ExpiredEntityRecorded() {
  return WdgM_FirstExpiredSupervisedEntityId != WdgM_FirstExpiredSupervisedEntityId_Comp;
}

WdgM_SupervisedEntityIdType Complement(WdgM_SupervisedEntityIdType id) {
  // The cast is needed because ~ works on the promoted int: for id 0 it yields -1, which becomes
  // 0xFFFF only after conversion back to 16 bits.
  return static_cast<WdgM_SupervisedEntityIdType>(~id);
}

// ---------------------------------------------------------------------------
// Mode change

// Running start values of deadline supervisions present in both modes are
// carried over, all others stop; then every checkpoint's list of the new
// mode's deadline supervisions is rebuilt.
void ArrangeDeadlines(const WdgM_ConfigType* cfg, const WdgM_PrvModeType* oldMode, const WdgM_PrvModeType& newMode) {
  // Start values are collected here first, because old and new indices can differ while both use
  // the same array. If old row 2 equals new row 0, carried[0] takes running value 2 before slot 2
  // is overwritten. Unmatched rows keep 0, which means not running.
  TickType carried[WDGM_MAX_DEADLINE_SUPERVISIONS] = {};
  for (uint16 n = 0u; n < newMode.NoOfDeadlineSupervision; ++n) {
    const WdgM_DeadlineSupervisionType& d = newMode.PtrToDeadlineSupervision[n];
    for (uint16 o = 0u; (oldMode != nullptr) && (o < oldMode->NoOfDeadlineSupervision); ++o) {
      const WdgM_DeadlineSupervisionType& od = oldMode->PtrToDeadlineSupervision[o];
      // Rows match by entity and checkpoints only; the limits may differ, and a carried deadline
      // is then judged by the new mode's limits.
      if ((od.StartCheckpointId == d.StartCheckpointId) && (od.StopCheckpointId == d.StopCheckpointId) &&
          (od.SupervisedEntityId == d.SupervisedEntityId)) {
        carried[n] = cfg->PtrToRunningCounterValue[o];
        break;
      }
    }
  }
  for (uint16 i = 0u; i < WDGM_MAX_DEADLINE_SUPERVISIONS; ++i) {
    cfg->PtrToRunningCounterValue[i] = carried[i];
  }
  // All checkpoint lists are consecutive slices of one shared index array, and next is the first
  // free slot. A deadline takes two slots, one under its start and one under its stop checkpoint,
  // or a single slot when both are the same.
  uint16 next = 0u;
  for (uint16 e = 0u; e < WDGM_NO_OF_SUPERVISED_ENTITIES; ++e) {
    const WdgM_SupervisedEntityType& entity = WdgM_SupervisedEntity[e];
    for (uint16 c = 0u; c < entity.NoOfCheckpoint; ++c) {
      WdgM_CheckpointDynType& list = *entity.PtrToCheckpoint[c].PtrToCheckpointDyn;
      list.PtrToDeadlineIndices = &cfg->PtrToDeadlineIndices[next];
      list.NoOfDeadlineSupervision = 0u;
      for (uint16 n = 0u; n < newMode.NoOfDeadlineSupervision; ++n) {
        const WdgM_DeadlineSupervisionType& d = newMode.PtrToDeadlineSupervision[n];
        // The last condition keeps the writes inside the shared index array.
        if ((d.SupervisedEntityId == e) && ((d.StartCheckpointId == c) || (d.StopCheckpointId == c)) &&
            (next < WDGM_DEADLINE_INDICES)) {
          cfg->PtrToDeadlineIndices[next] = n;
          ++next;
          ++list.NoOfDeadlineSupervision;
        }
      }
    }
  }
}

// Entity data for the new mode, judged on each entity's reported status: a
// failed-cycle tolerance is taken only when the entity leaves DEACTIVATED.
void UpdateEntities(const WdgM_PrvModeType& mode) {
  for (uint16 e = 0u; e < WDGM_NO_OF_SUPERVISED_ENTITIES; ++e) {
    WdgM_SupervisedEntityDynType& dyn = Dyn(e);
    const WdgM_LocalStatusParamsType* params = nullptr;
    for (uint16 i = 0u; i < mode.NoOfLocalStatusParams; ++i) {
      if (mode.PtrToLocalStatusParams[i].SupervisedEntityId == e) {
        params = &mode.PtrToLocalStatusParams[i];
        break;
      }
    }
    // Only NewLocalStatus is changed here. OldLocalStatus stays as reported, so that
    // LocalStatusStep sees the difference and announces it on the entity's mode port.
    if (params != nullptr) {
      if (dyn.OldLocalStatus == WDGM_LOCAL_STATUS_DEACTIVATED) {
        dyn.NewLocalStatus = WDGM_LOCAL_STATUS_OK;
        dyn.FailedAliveSupervisionRefCycleTol = params->FailedAliveSupervisionRefCycleTol;
      }
    } else if (dyn.OldLocalStatus != WDGM_LOCAL_STATUS_EXPIRED) {
      dyn.NewLocalStatus = WDGM_LOCAL_STATUS_DEACTIVATED;
      dyn.FailedAliveSupervisionRefCycleTol = 0u;
    }
    // The count serves as "none", since it is one past the last valid index;
    // WdgM_CheckpointReached tests for it with a less-than comparison.
    dyn.AliveSupervisionIdx = mode.NoOfAliveSupervision;
    for (uint16 i = 0u; i < mode.NoOfAliveSupervision; ++i) {
      if (mode.PtrToAliveSupervision[i].SupervisedEntityId == e) {
        dyn.AliveSupervisionIdx = i;
        break;
      }
    }
  }
}

// Sets the trigger conditions and device modes of a mode; false when a
// device refused its mode.
bool ApplyTriggers(const WdgM_PrvModeType& mode) {
  // Conditions for all devices that stay on are set before any device changes its mode. Rows in
  // off mode get no condition.
  for (uint8 i = 0u; i < mode.NoOfTrigger; ++i) {
    const WdgM_TriggerType& t = mode.PtrToTrigger[i];
    if (t.WdgMode != WDGIF_OFF_MODE) {
      WdgIf_SetTriggerCondition(t.DeviceIdx, t.TriggerConditionValue);
    }
  }
  for (uint8 i = 0u; i < mode.NoOfTrigger; ++i) {
    const WdgM_TriggerType& t = mode.PtrToTrigger[i];
    // The first refusal ends the loop, with the rows before it already switched. WdgM_SetMode then
    // latches STOPPED, and the next main function sets the conditions to zero.
    if (WdgIf_SetMode(t.DeviceIdx, t.WdgMode) != E_OK) {
      return false;
    }
  }
  return true;
}

Std_ReturnType ChangeMode(WdgM_ModeType mode, uint16 caller) {
  const bool supervising =
      (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_OK) || (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_FAILED);
  const WdgM_PrvModeType& newMode = ModeOf(WdgM_ConfigSetPtr, mode);
  // The order matters: an outside caller is turned away outside OK and FAILED before ApplyTriggers
  // touches a device. The internal id passes, because WdgM_Init changes mode while the status is
  // still DEACTIVATED.
  if ((!supervising && (caller != WDGM_INTERNAL_CALLER_ID)) || !ApplyTriggers(newMode)) {
    return E_NOT_OK;
  }
  WdgM_AliveSupervisionActive = FALSE;
  // WdgM_Mode may stem from an earlier configuration with more modes; then there is no old mode
  // and no deadline is carried over.
  const WdgM_PrvModeType* oldMode =
      (WdgM_Mode < WdgM_ConfigSetPtr->NoOfMode) ? &ModeOf(WdgM_ConfigSetPtr, WdgM_Mode) : nullptr;
  ArrangeDeadlines(WdgM_ConfigSetPtr, oldMode, newMode);
  UpdateEntities(newMode);
  // The mode number is changed last, since the old mode's table is still needed to carry over the
  // deadlines.
  WdgM_Mode = mode;
  return E_OK;
}

// ---------------------------------------------------------------------------
// Main-function steps

void AliveStep(const WdgM_PrvModeType& mode) {
  for (uint16 i = 0u; i < mode.NoOfAliveSupervision; ++i) {
    const WdgM_AliveSupervisionType& a = mode.PtrToAliveSupervision[i];
    WdgM_SupervisedEntityDynType& dyn = Dyn(a.SupervisedEntityId);
    // Deactivated entities, and all entities in the first pass after a mode change, start again
    // from zero counts without being judged.
    if (((dyn.NewLocalStatus & kBitDeactivated) != 0u) || (WdgM_AliveSupervisionActive == FALSE)) {
      dyn.IndividualAliveUpdateCtr = 0u;
      dyn.IndividualSupervisionCycleCtr = 0u;
      continue;
    }
    ++dyn.IndividualSupervisionCycleCtr;
    // Judgement falls on every SupervisionReferenceCycle-th pass; with a value of 3, two passes
    // only count and the third one judges.
    if (dyn.IndividualSupervisionCycleCtr < a.SupervisionReferenceCycle) {
      continue;
    }
    const uint32 n = dyn.IndividualAliveUpdateCtr;
    dyn.IndividualAliveUpdateCtr = 0u;
    dyn.IndividualSupervisionCycleCtr = 0u;
    // Both limits belong to the allowed range: 5 expected with margins 1 and 2 accepts 4 to 7
    // indications. The 32-bit type keeps the upper sum from overflowing 16 bits.
    const uint32 low = static_cast<uint32>(a.ExpectedAliveIndications) - a.MinMargin;
    const uint32 high = static_cast<uint32>(a.ExpectedAliveIndications) + a.MaxMargin;
    if ((n < low) || (n > high)) {
      dyn.NewLocalStatus |= kBitFailed;
      // The counter stops at 255, as wrapping to 0 would erase the failures. A tolerance of 255
      // can therefore never be exceeded.
      if (dyn.FailedAliveSupervisionRefCycleCtr < 0xFFu) {
        ++dyn.FailedAliveSupervisionRefCycleCtr;
      }
      // With a tolerance of 2, the first two failed cycles leave the entity FAILED and the third
      // expires it; a tolerance of 0 expires it at once.
      if (dyn.FailedAliveSupervisionRefCycleCtr > dyn.FailedAliveSupervisionRefCycleTol) {
        dyn.NewLocalStatus |= kBitExpired;
        RecordFirstExpiry(a.SupervisedEntityId, kNoId, 0u, kLocationAlive);
      }
    } else if (dyn.FailedAliveSupervisionRefCycleCtr >= 2u) {
      --dyn.FailedAliveSupervisionRefCycleCtr;
      dyn.NewLocalStatus |= kBitFailed;
    } else {
      dyn.FailedAliveSupervisionRefCycleCtr = 0u;
      dyn.NewLocalStatus &= static_cast<uint8>(~kBitFailed);
    }
  }
  WdgM_AliveSupervisionActive = TRUE;
}

// Catches deadlines whose stop checkpoint is late or never comes, so only the upper limit is
// tested. The lower one can be judged only when the stop arrives, in StopDeadline.
void DeadlineStep(const WdgM_PrvModeType& mode) {
  for (uint16 i = 0u; i < mode.NoOfDeadlineSupervision; ++i) {
    const WdgM_DeadlineSupervisionType& d = mode.PtrToDeadlineSupervision[i];
    const WdgM_SupervisedEntityType& entity = WdgM_SupervisedEntity[d.SupervisedEntityId];
    // A copy is passed on, because the counter call replaces its value argument with the current
    // count; the stored start value must survive until the stop checkpoint.
    TickType value = WdgM_ConfigSetPtr->PtrToRunningCounterValue[i];
    TickType elapsed = 0u;
    if ((value == 0u) || (entity.TimerId == nullptr) ||
        (Os_GetElapsedCounterValue(entity.TimerId, &value, &elapsed) != E_OK)) {
      continue;
    }
    if (elapsed > d.DeadlineMax) {
      Dyn(d.SupervisedEntityId).NewLocalStatus |= kBitExpired;
      RecordFirstExpiry(kNoId, i, elapsed, kLocationDeadlineMain);
    }
  }
}

void LocalStatusStep() {
  for (uint16 e = 0u; e < WDGM_NO_OF_SUPERVISED_ENTITIES; ++e) {
    const WdgM_SupervisedEntityType& entity = WdgM_SupervisedEntity[e];
    WdgM_SupervisedEntityDynType& dyn = Dyn(e);
    if ((dyn.NewLocalStatus & kBitExpired) != 0u) {
      // Reduces combined bits to one reportable status: failed and expired together are 3 and
      // become 2.
      dyn.NewLocalStatus = WDGM_LOCAL_STATUS_EXPIRED;
      // If several entities expire in the same pass, the one with the lowest index is kept.
      if (!ExpiredEntityRecorded()) {
        WdgM_FirstExpiredSupervisedEntityId = e;
        WdgM_FirstExpiredSupervisedEntityId_Comp = Complement(e);
      }
    }
    // Ports are switched only on a change, so a lasting status is announced once.
    if (dyn.NewLocalStatus != dyn.OldLocalStatus) {
      dyn.OldLocalStatus = dyn.NewLocalStatus;
      (void)entity.SwitchLocalStatusMode(dyn.OldLocalStatus);
      // A partition reset is requested on entering FAILED only; an entity that goes straight from
      // OK to EXPIRED requests none.
      if ((dyn.OldLocalStatus == WDGM_LOCAL_STATUS_FAILED) && (entity.PartionEnabled != FALSE)) {
        BswM_WdgM_RequestPartitionReset(entity.OsApplicationId);
      }
    }
  }
}

WdgM_GlobalStatusType JudgeEntities(const WdgM_PrvModeType& mode) {
  bool failed = false;
  for (uint16 e = 0u; e < WDGM_NO_OF_SUPERVISED_ENTITIES; ++e) {
    // Reads the reported status, so LocalStatusStep has to run before this in the same cycle.
    const WdgM_LocalStatusType status = Dyn(e).OldLocalStatus;
    if (status == WDGM_LOCAL_STATUS_EXPIRED) {
      // One expired entity decides the result, whatever the others are. Without any tolerance for
      // expired cycles the EXPIRED state is skipped. Deactivated entities have no influence, so a
      // mode with nothing active is OK.
      return (mode.ExpiredSupervisionCycleTol > 0u) ? WDGM_GLOBAL_STATUS_EXPIRED : WDGM_GLOBAL_STATUS_STOPPED;
    }
    failed = failed || (status == WDGM_LOCAL_STATUS_FAILED);
  }
  return failed ? WDGM_GLOBAL_STATUS_FAILED : WDGM_GLOBAL_STATUS_OK;
}

// Trigger conditions of the current mode for a global status.
void SetTriggerConditions(WdgM_GlobalStatusType status) {
  bool zero = (status == WDGM_GLOBAL_STATUS_STOPPED);
  if (status == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    // The zeros for a deactivation are written once; a later deactivation returns here and leaves
    // the conditions as they are.
    if (WdgM_Prv_FirstDeactivation_b == FALSE) {
      return;
    }
    WdgM_Prv_FirstDeactivation_b = FALSE;
    zero = true;
  }
  const WdgM_PrvModeType& mode = CurrentMode();
  for (uint8 i = 0u; i < mode.NoOfTrigger; ++i) {
    const WdgM_TriggerType& t = mode.PtrToTrigger[i];
    if (t.WdgMode != WDGIF_OFF_MODE) {
      // OK, FAILED and EXPIRED all renew the configured condition, so the watchdogs are still
      // served during the tolerated expired cycles.
      WdgIf_SetTriggerCondition(t.DeviceIdx, zero ? 0u : t.TriggerConditionValue);
    }
  }
}

// The ticks since a running deadline supervision started, with its restart
// or stop.
bool StopDeadline(const WdgM_SupervisedEntityType& entity, uint16 index) {
  const WdgM_PrvModeType& mode = CurrentMode();
  const WdgM_DeadlineSupervisionType& d = mode.PtrToDeadlineSupervision[index];
  TickType& running = WdgM_ConfigSetPtr->PtrToRunningCounterValue[index];
  TickType value = running;
  TickType elapsed = 0u;
  // The call leaves the current count in value, which is the new start value if the deadline
  // restarts below.
  if (Os_GetElapsedCounterValue(entity.TimerId, &value, &elapsed) != E_OK) {
    // Without a readable counter the measurement is given up, and the caller turns the false into
    // a counter error.
    running = 0u;
    return false;
  }
  // Both limits are allowed values: with 10 and 50, an elapsed time of 9 or 51 expires the entity.
  // The expiry does not affect the return value, which tells only whether the counter could be
  // read.
  if ((elapsed < d.DeadlineMin) || (elapsed > d.DeadlineMax)) {
    Dyn(d.SupervisedEntityId).NewLocalStatus |= kBitExpired;
    RecordFirstExpiry(kNoId, index, elapsed, kLocationDeadlineCheckpoint);
  }
  if (d.StartCheckpointId == d.StopCheckpointId) {
    // With one checkpoint for start and stop, each report ends one interval and begins the next. A
    // count of 0 is stored as 1, because 0 means not running; this shifts the start by one tick.
    running = (value == 0u) ? 1u : value;
  } else {
    running = 0u;
  }
  return true;
}

bool StartDeadline(const WdgM_SupervisedEntityType& entity, uint16 index) {
  TickType& running = WdgM_ConfigSetPtr->PtrToRunningCounterValue[index];
  TickType value = 0u;
  TickType elapsed = 0u;
  // Used only to read the counter: value receives the current count, and the elapsed ticks since 0
  // are ignored.
  if (Os_GetElapsedCounterValue(entity.TimerId, &value, &elapsed) != E_OK) {
    running = 0u;
    return false;
  }
  running = (value == 0u) ? 1u : value;
  return true;
}

}  // namespace

extern "C" {

void WdgM_Init(const WdgM_ConfigType* ConfigPtr) {
  WdgM_MainFunction_Cnt_u32 = 0u;
  // This and the two checks below return before any status or configuration is replaced, so a
  // rejected call leaves the running supervision as it was.
  if (ConfigPtr == nullptr) {
    ReportError(WDGM_SID_INIT, WDGM_E_INV_POINTER);
    return;
  }
  if (!ConfigValid(ConfigPtr)) {
    ReportError(WDGM_SID_INIT, WDGM_E_PARAM_CONFIG);
    return;
  }
  if (HasTriggerOff(ModeOf(ConfigPtr, ConfigPtr->InitialMode))) {
    ReportError(WDGM_SID_INIT, WDGM_E_DISABLE_NOT_ALLOWED);
    return;
  }
  // Must be set before WdgM_SetMode, which finds the mode table through this pointer.
  WdgM_ConfigSetPtr = ConfigPtr;
  for (uint16 e = 0u; e < WDGM_NO_OF_SUPERVISED_ENTITIES; ++e) {
    // Both statuses have to be DEACTIVATED before the mode change, since UpdateEntities activates
    // an entity and takes its tolerance only from that reported status.
    Dyn(e).NewLocalStatus = WDGM_LOCAL_STATUS_DEACTIVATED;
    Dyn(e).OldLocalStatus = WDGM_LOCAL_STATUS_DEACTIVATED;
    (void)WdgM_SupervisedEntity[e].SwitchLocalStatusMode(WDGM_LOCAL_STATUS_DEACTIVATED);
  }
  WdgM_Prv_SetMode_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
  if (WdgM_SetMode(ConfigPtr->InitialMode, WDGM_INTERNAL_CALLER_ID) != E_OK) {
    // STOPPED, unlike DEACTIVATED, keeps the main function working, so its next call sets the
    // trigger conditions to zero.
    WdgM_GlobalStatus = WDGM_GLOBAL_STATUS_STOPPED;
    return;
  }
  WdgM_FirstExpiredSupervisedEntityId = 0u;
  WdgM_FirstExpiredSupervisedEntityId_Comp = 0u;
  WdgM_ExpiredSupervisionCycleCtr = 0u;
  if (WdgM_Qx_FirstExpiredEntity_Cnt_u8 == 0u) {
    WdgM_Qx_FirstExpiredEntityInfo_st = {kNoId, kNoId, 0u, 0u};
    WdgM_Qx_FirstExpiredEntity_Cnt_u8 = kRecordArmed;
  }
  // Clears start values that the mode change may have carried over from an earlier run, so every
  // deadline waits for a fresh start checkpoint.
  for (uint16 i = 0u; i < WDGM_MAX_DEADLINE_SUPERVISIONS; ++i) {
    ConfigPtr->PtrToRunningCounterValue[i] = 0u;
  }
  // Set last, after the counters and records are ready.
  WdgM_GlobalStatus = WDGM_GLOBAL_STATUS_OK;
}

void WdgM_DeInit(void) {
  if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_DEINIT, WDGM_E_NO_INIT);
  } else if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_OK) {
    WdgM_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
  }
}

void WdgM_GetVersionInfo(Std_VersionInfoType* VersionInfo) {
  if (VersionInfo == nullptr) {
    ReportError(WDGM_SID_GETVERSIONINFO, WDGM_E_INV_POINTER);
    return;
  }
  *VersionInfo = Std_VersionInfoType{WDGM_VENDOR_ID, WDGM_MODULE_ID, WDGM_SW_MAJOR_VERSION, WDGM_SW_MINOR_VERSION,
                                     WDGM_SW_PATCH_VERSION};
}

Std_ReturnType WdgM_SetMode(WdgM_ModeType Mode, uint16 CallerID) {
  if (CallerID != WDGM_INTERNAL_CALLER_ID) {
    // An unknown caller is refused without an error report, before anything else is looked at.
    if (!CallerAllowed(CallerID)) {
      return E_NOT_OK;
    }
    // Comes before the mode check, which reads the configuration pointer.
    if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
      ReportError(WDGM_SID_SETMODE, WDGM_E_NO_INIT);
      return E_NOT_OK;
    }
    if (Mode >= WdgM_ConfigSetPtr->NoOfMode) {
      ReportError(WDGM_SID_SETMODE, WDGM_E_PARAM_MODE);
      return E_NOT_OK;
    }
    if (HasTriggerOff(ModeOf(WdgM_ConfigSetPtr, Mode))) {
      ReportError(WDGM_SID_SETMODE, WDGM_E_DISABLE_NOT_ALLOWED);
      return E_NOT_OK;
    }
  } else if ((WdgM_ConfigSetPtr == nullptr) || (Mode >= WdgM_ConfigSetPtr->NoOfMode)) {
    // The manager's own id skips the caller's checks, but no table is
    // indexed without a configuration or with a mode beyond it.
    ReportError(WDGM_SID_SETMODE, (WdgM_ConfigSetPtr == nullptr) ? WDGM_E_NO_INIT : WDGM_E_PARAM_MODE);
    return E_NOT_OK;
  }
  const Std_ReturnType result = ChangeMode(Mode, CallerID);
  if (result != E_OK) {
    // Holds for every caller: once a mode change has failed, the next main function goes to
    // STOPPED and stays there until a new initialisation.
    WdgM_Prv_SetMode_GlobalStatus = WDGM_GLOBAL_STATUS_STOPPED;
  }
  return result;
}

void WdgM_MainFunction(void) {
  ++WdgM_MainFunction_Cnt_u32;
  const WdgM_GlobalStatusType old = WdgM_GlobalStatus;
  if (old == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_MAINFUNCTION, WDGM_E_NO_INIT);
    return;
  }
  const WdgM_PrvModeType& mode = CurrentMode();
  WdgM_GlobalStatusType next;
  // STOPPED is final here: the entities are no longer judged, and only the zero trigger conditions
  // are repeated in each cycle.
  if ((old == WDGM_GLOBAL_STATUS_STOPPED) || (WdgM_Prv_SetMode_GlobalStatus == WDGM_GLOBAL_STATUS_STOPPED)) {
    next = WDGM_GLOBAL_STATUS_STOPPED;
  } else if (old == WDGM_GLOBAL_STATUS_EXPIRED) {
    if (WdgM_ExpiredSupervisionCycleCtr < 0xFFFFu) {
      ++WdgM_ExpiredSupervisionCycleCtr;
    }
    // With a tolerance of 2, the counts 1 and 2 stay EXPIRED and 3 gives STOPPED. Entities are not
    // judged meanwhile, so there is no way back to OK.
    next = (WdgM_ExpiredSupervisionCycleCtr > mode.ExpiredSupervisionCycleTol) ? WDGM_GLOBAL_STATUS_STOPPED
                                                                                : WDGM_GLOBAL_STATUS_EXPIRED;
  } else {
    // The order is fixed: the two supervision steps set bits, LocalStatusStep turns them into
    // reported statuses, and JudgeEntities reads those.
    AliveStep(mode);
    DeadlineStep(mode);
    LocalStatusStep();
    next = JudgeEntities(mode);
  }
  if ((old != WDGM_GLOBAL_STATUS_STOPPED) && (next != old)) {
    (void)Rte_Switch_WdgM_globalMode_currentMode(next);
  }
  // Runs in every cycle, not just on a change, because the watchdogs need their conditions
  // renewed.
  SetTriggerConditions(next);
  WdgM_GlobalStatus = next;
}

Std_ReturnType WdgM_GetMode(WdgM_ModeType* Mode) {
  // Tested before the pointer, so a null pointer on an uninitialised manager is reported as
  // WDGM_E_NO_INIT.
  if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_GETMODE, WDGM_E_NO_INIT);
    return E_NOT_OK;
  }
  if (Mode == nullptr) {
    ReportError(WDGM_SID_GETMODE, WDGM_E_INV_POINTER);
    return E_NOT_OK;
  }
  *Mode = WdgM_Mode;
  return E_OK;
}

// Gives the status last reported by the main function. A deadline missed at a checkpoint becomes
// visible here only after the next main-function cycle that judges the entities.
Std_ReturnType WdgM_GetLocalStatus(WdgM_SupervisedEntityIdType SEID, WdgM_LocalStatusType* Status) {
  if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_GETLOCALSTATUS, WDGM_E_NO_INIT);
    return E_NOT_OK;
  }
  if (SEID >= WDGM_NO_OF_SUPERVISED_ENTITIES) {
    ReportError(WDGM_SID_GETLOCALSTATUS, WDGM_E_PARAM_SEID);
    return E_NOT_OK;
  }
  if (Status == nullptr) {
    ReportError(WDGM_SID_GETLOCALSTATUS, WDGM_E_INV_POINTER);
    return E_NOT_OK;
  }
  *Status = Dyn(SEID).OldLocalStatus;
  return E_OK;
}

Std_ReturnType WdgM_GetGlobalStatus(WdgM_GlobalStatusType* Status) {
  // DEACTIVATED is therefore never delivered as a value; callers see E_NOT_OK instead.
  if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_GETGLOBALSTATUS, WDGM_E_NO_INIT);
    return E_NOT_OK;
  }
  if (Status == nullptr) {
    ReportError(WDGM_SID_GETGLOBALSTATUS, WDGM_E_INV_POINTER);
    return E_NOT_OK;
  }
  *Status = WdgM_GlobalStatus;
  return E_OK;
}

Std_ReturnType WdgM_CheckpointReached(WdgM_SupervisedEntityIdType SEID, WdgM_CheckpointIdType CheckpointID) {
  if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_CHECKPOINTREACHED, WDGM_E_NO_INIT);
    return E_NOT_OK;
  }
  if (SEID >= WDGM_NO_OF_SUPERVISED_ENTITIES) {
    ReportError(WDGM_SID_CHECKPOINTREACHED, WDGM_E_PARAM_SEID);
    return E_NOT_OK;
  }
  const WdgM_SupervisedEntityType& entity = WdgM_SupervisedEntity[SEID];
  if (CheckpointID >= entity.NoOfCheckpoint) {
    ReportError(WDGM_SID_CHECKPOINTREACHED, WDGM_E_CPID);
    return E_NOT_OK;
  }
  WdgM_SupervisedEntityDynType& dyn = Dyn(SEID);
  if ((dyn.NewLocalStatus & kBitDeactivated) != 0u) {
    // Both the alive and the deadline part refuse a deactivated entity.
    ReportError(WDGM_SID_CHECKPOINTREACHED, WDGM_E_SEDEACTIVATED);
    ReportError(WDGM_SID_CHECKPOINTREACHED, WDGM_E_SEDEACTIVATED);
    return E_NOT_OK;
  }
  const WdgM_PrvModeType& mode = CurrentMode();
  // The alive indication is counted before the deadline part, so it stands even if the counter
  // cannot be read later.
  if ((dyn.AliveSupervisionIdx < mode.NoOfAliveSupervision) &&
      (mode.PtrToAliveSupervision[dyn.AliveSupervisionIdx].AliveSupervisionCheckpointId == CheckpointID)) {
    ++dyn.IndividualAliveUpdateCtr;
  }
  if (entity.TimerId == nullptr) {
    return E_OK;
  }
  bool counterOk = true;
  const WdgM_CheckpointDynType& list = *entity.PtrToCheckpoint[CheckpointID].PtrToCheckpointDyn;
  for (uint16 i = 0u; i < list.NoOfDeadlineSupervision; ++i) {
    const uint16 index = list.PtrToDeadlineIndices[i];
    const WdgM_DeadlineSupervisionType& d = mode.PtrToDeadlineSupervision[index];
    // Read once, before either branch, so a checkpoint that is both start and stop starts the
    // deadline on its first report and does not also stop it in the same pass. A start while
    // running and a stop while not running are ignored.
    const bool running = WdgM_ConfigSetPtr->PtrToRunningCounterValue[index] != 0u;
    if ((d.StartCheckpointId == CheckpointID) && !running) {
      // The call stands left of && so that it is made even after an earlier counter failure.
      counterOk = StartDeadline(entity, index) && counterOk;
    } else if ((d.StopCheckpointId == CheckpointID) && running) {
      counterOk = StopDeadline(entity, index) && counterOk;
    }
  }
  if (!counterOk) {
    ReportError(WDGM_SID_CHECKPOINTREACHED, WDGM_E_OS_COUNTER);
    return E_NOT_OK;
  }
  return E_OK;
}

void WdgM_PerformReset(void) {
  if (WdgM_GlobalStatus == WDGM_GLOBAL_STATUS_DEACTIVATED) {
    ReportError(WDGM_SID_PERFORMRESET, WDGM_E_NO_INIT);
    return;
  }
  // The status changes first, so that later main-function calls return early and do not renew the
  // conditions that are set to zero next.
  WdgM_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
  SetTriggerConditions(WDGM_GLOBAL_STATUS_DEACTIVATED);
}

Std_ReturnType WdgM_GetFirstExpiredSEID(WdgM_SupervisedEntityIdType* SEID) {
  if (SEID == nullptr) {
    ReportError(WDGM_SID_GETFIRSTEXPIREDSEID, WDGM_E_INV_POINTER);
    return E_NOT_OK;
  }
  // Only a true complement pair counts as a record: entity 3 is stored with 0xFFFC, while the
  // initial pair 0 and 0 fails and gives E_NOT_OK. The global status is not asked, so the id can
  // still be read after a deactivation.
  if (WdgM_FirstExpiredSupervisedEntityId_Comp == Complement(WdgM_FirstExpiredSupervisedEntityId)) {
    *SEID = WdgM_FirstExpiredSupervisedEntityId;
    return E_OK;
  }
  *SEID = 0u;
  return E_NOT_OK;
}

}  // extern "C"
