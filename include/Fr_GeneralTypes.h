/* Types shared by the FlexRay driver, interface, state manager and transceiver support. */
#ifndef FR_GENERALTYPES_H
#define FR_GENERALTYPES_H

#include "ComStack_Types.h"

typedef uint8 Fr_ChannelType;
#define FR_CHANNEL_A 0u
#define FR_CHANNEL_B 1u
#define FR_CHANNEL_AB 2u

typedef uint8 Fr_POCStateType;
#define FR_POCSTATE_CONFIG 0u
#define FR_POCSTATE_DEFAULT_CONFIG 1u
#define FR_POCSTATE_HALT 2u
#define FR_POCSTATE_NORMAL_ACTIVE 3u
#define FR_POCSTATE_NORMAL_PASSIVE 4u
#define FR_POCSTATE_READY 5u
#define FR_POCSTATE_STARTUP 6u
#define FR_POCSTATE_WAKEUP 7u
#define FR_POCSTATE_UNDEFINED 8u

typedef uint8 Fr_SlotModeType;
#define FR_SLOTMODE_KEYSLOT 0u
#define FR_SLOTMODE_ALL_PENDING 1u
#define FR_SLOTMODE_ALL 2u

typedef uint8 Fr_ErrorModeType;
#define FR_ERRORMODE_ACTIVE 0u
#define FR_ERRORMODE_PASSIVE 1u
#define FR_ERRORMODE_COMM_HALT 2u

typedef uint8 Fr_WakeupStatusType;
#define FR_WAKEUP_UNDEFINED 0u
#define FR_WAKEUP_RECEIVED_HEADER 1u
#define FR_WAKEUP_RECEIVED_WUP 2u
#define FR_WAKEUP_COLLISION_HEADER 3u
#define FR_WAKEUP_COLLISION_WUP 4u
#define FR_WAKEUP_COLLISION_UNKNOWN 5u
#define FR_WAKEUP_TRANSMITTED 6u

/* Start-up phases in the order of the FlexRay protocol; 11 when the controller is not starting up. */
typedef uint8 Fr_StartupStateType;
#define FR_STARTUP_UNDEFINED 0u
#define FR_STARTUP_COLDSTART_LISTEN 1u
#define FR_STARTUP_INTEGRATION_COLDSTART_CHECK 2u
#define FR_STARTUP_COLDSTART_JOIN 3u
#define FR_STARTUP_COLDSTART_COLLISION_RESOLUTION 4u
#define FR_STARTUP_COLDSTART_CONSISTENCY_CHECK 5u
#define FR_STARTUP_INTEGRATION_LISTEN 6u
#define FR_STARTUP_INITIALIZE_SCHEDULE 7u
#define FR_STARTUP_INTEGRATION_CONSISTENCY_CHECK 8u
#define FR_STARTUP_COLDSTART_GAP 9u
#define FR_STARTUP_EXTERNAL_STARTUP 10u
#define FR_POC_NOT_IN_STARTUP 11u

typedef struct {
  Fr_POCStateType State;
  boolean Freeze;
  boolean CHIReadyRequest;
  boolean CHIHaltRequest;
  boolean ColdstartNoise;
  Fr_SlotModeType SlotMode;
  Fr_ErrorModeType ErrorMode;
  Fr_WakeupStatusType WakeupStatus;
  Fr_StartupStateType StartupState;
} Fr_POCStatusType;

typedef uint8 Fr_TxLPduStatusType;
#define FR_TRANSMITTED 0u
#define FR_NOT_TRANSMITTED 1u

typedef uint8 Fr_RxLPduStatusType;
#define FR_RECEIVED 0u
#define FR_NOT_RECEIVED 1u
#define FR_RECEIVED_MORE_DATA_AVAILABLE 2u

typedef uint8 Fr_HardwareStateType;
#define FR_HARDWARE_STATE_NORMAL 0u
#define FR_HARDWARE_STATE_ERROR 1u

typedef uint8 Fr_SlotStatusType;
#define FR_SLOT_STATUS_OK 0u
#define FR_SLOT_STATUS_ERROR 1u

/* Selectors of the controller-specific external synchronisation; the driver of this ECU defines no values. */
typedef uint8 Fr_SyncStateType;
typedef uint8 Fr_OffsetCorrectionType;
typedef uint8 Fr_RateCorrectionType;

typedef uint8 FrIf_StateType;
#define FRIF_STATE_ONLINE 1u
#define FRIF_STATE_OFFLINE 2u

typedef uint8 FrIf_StateTransitionType;
#define FRIF_GOTO_ONLINE 1u
#define FRIF_GOTO_OFFLINE 2u

typedef uint8 FrTrcv_TrcvModeType;
#define FRTRCV_TRCVMODE_NORMAL 1u
#define FRTRCV_TRCVMODE_STANDBY 2u
#define FRTRCV_TRCVMODE_SLEEP 3u
#define FRTRCV_TRCVMODE_RECEIVEONLY 4u

typedef uint8 FrTrcv_TrcvWUReasonType;
#define FRTRCV_WU_NOT_SUPPORTED 0u
#define FRTRCV_WU_POWER_ON 1u
#define FRTRCV_WU_BY_PIN 2u
#define FRTRCV_WU_BY_BUS 4u
#define FRTRCV_WU_RESET 8u
#define FRTRCV_WU_INTERNALLY 16u

#endif
