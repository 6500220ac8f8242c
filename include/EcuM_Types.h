/* Types of the ECU state manager used by its callers and by the mode manager. */
#ifndef ECUM_TYPES_H
#define ECUM_TYPES_H

#include "Std_Types.h"

/* Set of wake-up sources, one bit per source. */
typedef uint32 EcuM_WakeupSourceType;

typedef uint8 EcuM_WakeupStatusType;
#define ECUM_WKSTATUS_NONE 0u
#define ECUM_WKSTATUS_PENDING 1u
#define ECUM_WKSTATUS_VALIDATED 2u
#define ECUM_WKSTATUS_EXPIRED 3u

typedef uint8 EcuM_StateType;
#define ECUM_STATE_STARTUP 0x10u
#define ECUM_STATE_APP_RUN 0x32u
#define ECUM_STATE_APP_POST_RUN 0x33u
#define ECUM_STATE_SHUTDOWN 0x40u

typedef uint8 EcuM_RunStatusType;
#define ECUM_RUNSTATUS_UNKNOWN 0u
#define ECUM_RUNSTATUS_REQUESTED 1u
#define ECUM_RUNSTATUS_RELEASED 2u

typedef uint8 EcuM_ShutdownTargetType;
#define ECUM_SHUTDOWN_TARGET_SLEEP 0u
#define ECUM_SHUTDOWN_TARGET_RESET 1u
#define ECUM_SHUTDOWN_TARGET_OFF 2u

/* Reset or sleep mode that goes with a shutdown target. */
typedef uint16 EcuM_ShutdownModeType;

/* 0 to 3 are the standard causes; 4 is the one further cause this ECU accepts. */
typedef uint8 EcuM_ShutdownCauseType;
#define ECUM_CAUSE_UNKNOWN 0u
#define ECUM_CAUSE_ECU_STATE 1u
#define ECUM_CAUSE_WDGM 2u
#define ECUM_CAUSE_DCM 3u

typedef uint8 EcuM_BootTargetType;
#define ECUM_BOOT_TARGET_APP 0u
#define ECUM_BOOT_TARGET_OEM_BOOTLOADER 1u
#define ECUM_BOOT_TARGET_SYS_BOOTLOADER 2u

#endif
