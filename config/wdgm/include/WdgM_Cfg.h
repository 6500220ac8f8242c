// The watchdog manager's configuration of this ECU: the supervised entity,
// the callers allowed to change the mode, and the configuration set.
#pragma once

#include "WdgM.h"

#define WDGM_NO_OF_SUPERVISED_ENTITIES 1u
#define WDGM_NO_OF_CALLER_IDS 3u
// Deadline supervisions a mode may have; the RAM lists are sized for them.
#define WDGM_MAX_DEADLINE_SUPERVISIONS 3u
// Each deadline supervision lists its start and, when different, its stop checkpoint.
#define WDGM_DEADLINE_INDICES (2u * WDGM_MAX_DEADLINE_SUPERVISIONS)
#define WDGM_SUPERVISION_CYCLE_MS 10u
// The caller id of the manager itself (its initialisation).
#define WDGM_INTERNAL_CALLER_ID 13u

extern "C" {
extern const WdgM_SupervisedEntityType WdgM_SupervisedEntity[WDGM_NO_OF_SUPERVISED_ENTITIES];
extern const uint16 WdgM_CallerIds[WDGM_NO_OF_CALLER_IDS];
extern WdgM_SupervisedEntityDynType WdgM_SupervisedEntityDyn[WDGM_NO_OF_SUPERVISED_ENTITIES];
extern TickType WdgM_RunningCounterValue[WDGM_MAX_DEADLINE_SUPERVISIONS];
extern uint16 WdgM_DeadlineIndices[WDGM_DEADLINE_INDICES];

extern const WdgM_ConfigType WdgM_Config_VPOSTBS_Variant_Master_Complexity1;
}
