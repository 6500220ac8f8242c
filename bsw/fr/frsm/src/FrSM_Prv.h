// The FlexRay state manager's run-time state and internal names, shared with
// its unit test.
#pragma once

#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "FrIf.h"
#include "FrNm.h"
#include "FrSM.h"
#include "FrSM_Cfg.h"
#include "Os.h"

typedef uint8 FrSM_StateType;
#define FRSM_READY 1u
#define FRSM_WAKEUP 2u
#define FRSM_STARTUP 3u
#define FRSM_HALT_REQ 4u
#define FRSM_ONLINE 5u
#define FRSM_ONLINEPASSIVE 7u
#define FRSM_ECU_ACTIVE 8u
#define FRSM_ECU_PASSIVE 9u
#define FRSM_UNDEFINED 10u
#define FRSM_RESET 11u
#define FRSM_KEYSLOT_ONLY 12u

typedef uint8 FrSM_WakeUpType;
#define FRSM_SINGLE_CHANNEL_WUP 1u
#define FRSM_DUAL_CHANNEL_WUP 2u
#define FRSM_DUAL_CHANNEL_WUP_FRWD 3u
#define FRSM_DUAL_CHANNEL_ECHO_WUP 4u
#define FRSM_NO_WUP 5u

typedef uint8 FrSM_TimerStateType;
#define FRSM_TIMER_INIT 1u
#define FRSM_TIMER_RUNNING 2u
#define FRSM_TIMER_ELAPSED 3u
#define FRSM_TIMER_CANCELLED 4u

typedef struct {
  FrSM_TimerStateType FrSM_TimerState;
  uint32 FrSM_TimerTick;
} FrSM_TimerConfig;

extern "C" {
extern FrSM_StateType FrSM_State;
extern ComM_ModeType FrSM_ComReq;
extern FrSM_StateType FrSM_EcuPassiveState;
extern FrSM_WakeUpType FrSM_WakeupState;
extern uint16 FrSM_StartupCntr;
extern uint16 FrSM_WakeupCounter;
extern boolean FrSM_BusTrafficDetected;
extern boolean FrSM_WakeupTransmitted;
extern boolean FrSM_WakeupFinished;
extern boolean FrSM_stInit;
// A halt the controller refused, repeated until it is taken.
extern boolean FrSM_HaltPending;
extern FrSM_TimerConfig FrSM_Timer1Config_a;
extern FrSM_TimerConfig FrSM_Timer2Config_a;
extern FrSM_TimerConfig FrSM_Timer3Config_a;
// What the mode manager hears, by state, while the ECU is active or passive.
extern const FrSM_BswM_StateType FrSM_BswMStates_ActiveMode[FRSM_KEYSLOT_ONLY + 1u];
extern const FrSM_BswM_StateType FrSM_BswMStates_PassiveMode[FRSM_KEYSLOT_ONLY + 1u];
}

// Exclusive areas: each suspends and resumes all interrupts.
#define FRSM_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_FrSM_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_FrSM_##name(void) { Os_ResumeAllInterrupts(); }
FRSM_EXCLUSIVE_AREA(ReqstModeNoNest)
FRSM_EXCLUSIVE_AREA(StateNoNest)
FRSM_EXCLUSIVE_AREA(EcuPassiveNoNest)
#undef FRSM_EXCLUSIVE_AREA
