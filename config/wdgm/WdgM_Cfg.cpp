// The watchdog manager's configuration set: mode 0 supervises nothing, mode 1
// supervises entity 0 (alive on checkpoint 0, three deadlines) and triggers
// both watchdog devices in fast mode.
#include "WdgM_Cfg.h"

#include "Os.h"
#include "Rte_ClientServer.h"

namespace {

WdgM_CheckpointDynType checkpointDyn[3] = {};
const WdgM_CheckpointType checkpoints[3] = {{&checkpointDyn[0]}, {&checkpointDyn[1]}, {&checkpointDyn[2]}};

const WdgM_LocalStatusParamsType mode0LocalStatus[1] = {{2u, 0u}};

const WdgM_AliveSupervisionType mode1Alive[1] = {{2u, 2u, 0u, 0u, 10u, 10u}};
const WdgM_DeadlineSupervisionType mode1Deadline[3] = {
    {2u, 2u, 0u, 0u, 300u},
    {0u, 0u, 0u, 0u, 19u},
    {1u, 1u, 0u, 0u, 3u},
};
const WdgM_LocalStatusParamsType mode1LocalStatus[1] = {{1u, 0u}};
const WdgM_TriggerType mode1Trigger[2] = {{19u, 0u, WDGIF_FAST_MODE}, {19u, 1u, WDGIF_FAST_MODE}};

// The entity's local-status mode port, reached through the RTE's instance
// record of the watchdog manager.
Std_ReturnType SwitchBswLocalStatus(uint8 mode) {
  return Rte_Inst_WdgM.mode_WdgMSupervisedEntity_Bsw.Switch_currentMode(mode);
}

const WdgM_PrvModeType modes[2] = {
    {0u, 0u, WDGM_SUPERVISION_CYCLE_MS, 0u, 0u, 1u, 0u, nullptr, nullptr, mode0LocalStatus, nullptr},
    {0u, 0u, WDGM_SUPERVISION_CYCLE_MS, 1u, 3u, 1u, 2u, mode1Alive, mode1Deadline, mode1LocalStatus, mode1Trigger},
};

}  // namespace

extern "C" {

WdgM_SupervisedEntityDynType WdgM_SupervisedEntityDyn[WDGM_NO_OF_SUPERVISED_ENTITIES] = {};
TickType WdgM_RunningCounterValue[WDGM_MAX_DEADLINE_SUPERVISIONS] = {};
uint16 WdgM_DeadlineIndices[WDGM_DEADLINE_INDICES] = {};

// Entity 0, "WdgMSupervisedEntity_Bsw" at the RTE.
const WdgM_SupervisedEntityType WdgM_SupervisedEntity[WDGM_NO_OF_SUPERVISED_ENTITIES] = {
    {3u, FALSE, periodic_1msec_Counter, 0u, checkpoints, &WdgM_SupervisedEntityDyn[0],
     SwitchBswLocalStatus},
};

const uint16 WdgM_CallerIds[WDGM_NO_OF_CALLER_IDS] = {10u, 13u, 255u};

const WdgM_ConfigType WdgM_Config_VPOSTBS_Variant_Master_Complexity1 = {
    0u, 2u, 0u, 0u, 0u, WdgM_RunningCounterValue, WdgM_DeadlineIndices, modes};

}  // extern "C"
