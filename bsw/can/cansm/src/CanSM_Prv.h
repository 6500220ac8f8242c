// The CAN state manager's run-time state and internal names, shared with its
// unit test.
#pragma once

#include "BswM.h"
#include "CanIf.h"
#include "CanSM.h"
#include "CanSM_Cfg.h"
#include "ComM.h"
#include "Dem.h"
#include "Det.h"
#include "Os.h"

#define CANSM_MODULE_ID 140u
#define CANSM_INSTANCE_ID 0u

// Service ids.
#define CANSM_REQUESTCOMMODE_SID 2u
// The ids are not contiguous, for example 5 is followed by 7 and 12 by 14, so they cannot index a
// dense table.
#define CANSM_GETCURRENTCOMMODE_SID 3u
#define CANSM_CONTROLLERBUSOFF_SID 4u
#define CANSM_MAINFUNCTION_SID 5u
#define CANSM_CONTROLLERMODEINDICATION_SID 7u
#define CANSM_TRANSCEIVERMODEINDICATION_SID 9u
#define CANSM_TXTIMEOUTEXCEPTION_SID 11u
#define CANSM_CHECKBAUDRATE_SID 12u
#define CANSM_CHANGEBAUDRATE_SID 14u
#define CANSM_GETBUSOFFSUBSTATE_SID 15u
#define CANSM_GETNETWORKMODESUBSTATE_SID 17u

// Development error ids.
#define CANSM_E_UNINIT 1u
#define CANSM_E_PARAM_POINTER 2u
#define CANSM_E_INVALID_NETWORK_HANDLE 3u
#define CANSM_E_PARAM_CONTROLLER 4u
#define CANSM_E_PARAM_TRANSCEIVER 5u
#define CANSM_E_BUSOFF_RECOVERY_ACTIVE 6u
#define CANSM_E_WAIT_MODE_INDICATION 7u
#define CANSM_E_INVALID_COMM_REQUEST 8u
#define CANSM_E_VALID_BAUDRATE 9u
#define CANSM_E_MODE_REQUEST_TIMEOUT 10u

// Recovery enabled / disabled, mutex free / taken.
#define CANSM_BOR_ENABLED 1u
#define CANSM_BOR_DISABLED 2u
#define CANSM_MUTEX_FREE 1u
#define CANSM_MUTEX_TAKEN 2u
// The largest uint32 value, so it needs a full 32-bit variable such as an element of
// CanSM_ChangeBaudRate_Value_a. Cut to 16 bits it would become 0xFFFF and no longer compare equal.
#define CANSM_NO_BAUDRATE 0xFFFFFFFFu
// A wait state gives up when the timer count exceeds this.
#define CANSM_MODEREQ_TIMEOUT 6u
// Refused requests tolerated before a sequence gives up.
#define CANSM_MODEREQ_REPEAT_MAX 4u

// Odd values name a step and the next even value names its wait, for example 3 for sleep and 4 for
// the wait on it. Keep the pairs adjacent when adding a step.
enum CanSM_NoPN_PreNoCom_Substates : uint8 {
  CANSM_NO_PN_DEFAULT = 0,
  CANSM_NO_PN_S_CC_STOPPED = 1,
  CANSM_NO_PN_S_CC_STOPPED_WAIT = 2,
  CANSM_NO_PN_S_CC_SLEEP = 3,
  CANSM_NO_PN_S_CC_SLEEP_WAIT = 4,
  CANSM_NO_PN_S_TRCV_NORMAL = 5,
  CANSM_NO_PN_S_TRCV_NORMAL_WAIT = 6,
  CANSM_NO_PN_S_TRCV_STANDBY = 7,
  CANSM_NO_PN_S_TRCV_STANDBY_WAIT = 8,
};

// Unlike the enum above, the transceiver pair is numbered before the controller pairs.
enum CanSM_Pre_FullCom_Substates : uint8 {
  CANSM_PRE_FULLCOM_DEFAULT = 0,
  CANSM_PRE_FULLCOM_S_TRCV_NORMAL = 1,
  CANSM_PRE_FULLCOM_S_TRCV_NORMAL_WAIT = 2,
  CANSM_PRE_FULLCOM_S_CC_STOPPED = 3,
  CANSM_PRE_FULLCOM_S_CC_STOPPED_WAIT = 4,
  CANSM_PRE_FULLCOM_S_CC_STARTED = 5,
  CANSM_PRE_FULLCOM_S_CC_STARTED_WAIT = 6,
};

enum CanSM_ChangeBR_Substates : uint8 {
  CANSM_BR_DEFAULT = 0,
  CANSM_BR_S_CC_STOPPED = 1,
  CANSM_BR_S_CC_STOPPED_WAIT = 2,
  CANSM_BR_S_CC_STARTED = 3,
  CANSM_BR_S_CC_STARTED_WAIT = 4,
};

// The values match those of CanSM_ChangeBR_Substates, but the types are distinct, so C++ rejects
// storing an enumerator of one in a variable of the other without a cast.
enum CanSM_TxTimeoutexception_Substates : uint8 {
  CANSM_TxTimeoutException_DEFAULT = 0,
  CANSM_TxTimeoutException_S_CC_STOPPED = 1,
  CANSM_TxTimeoutException_S_CC_STOPPED_WAIT = 2,
  CANSM_TxTimeoutException_S_CC_STARTED = 3,
  CANSM_TxTimeoutException_S_CC_STARTED_WAIT = 4,
};

// Numbering starts at 1, so a zero-filled CanSM_TimerConfig is in none of these states until
// stTimer is set.
enum CanSM_TimerStateType : uint8 {
  CANSM_TIMER_INIT = 1,
  CANSM_TIMER_RUNNING = 2,
  CANSM_TIMER_ELAPSED = 3,
  CANSM_TIMER_CANCELLED = 4,
};

typedef struct {
  uint16 cntTick_u16;
  CanSM_TimerStateType stTimer;
} CanSM_TimerConfig;

extern "C" {
// Each array has one element per network, valid from 0 to CANSM_NUM_NETWORKS - 1. Indexing is
// unchecked, so validate a handle first.
extern CanSM_NetworkModeStateType CanSM_currComM_Mode_a[CANSM_NUM_NETWORKS];
extern ComM_ModeType CanSM_reqComM_Mode_a[CANSM_NUM_NETWORKS];
extern ComM_ModeType CanSM_BusSMMode_t_a_u8[CANSM_NUM_NETWORKS];
extern CanSM_NoPN_PreNoCom_Substates CanSM_NoPN_PreNoCom_Substates_a[CANSM_NUM_NETWORKS];
extern CanSM_Pre_FullCom_Substates CanSM_Pre_FullCom_Substates_a[CANSM_NUM_NETWORKS];
extern CanSM_TimerConfig CanSM_TimerConfig_a[CANSM_NUM_NETWORKS];
extern boolean CanSM_Ctrl_ModeInd_a[CANSM_NUM_NETWORKS];
extern boolean CanSM_Trcv_ModeInd_a[CANSM_NUM_NETWORKS];
extern uint8 CanSM_Num_Unsuccessful_ModeReq_a[CANSM_NUM_NETWORKS];
extern boolean CanSM_stInit_a[CANSM_NUM_NETWORKS];
// One flag for the whole module, while CanSM_stInit_a holds one per network.
extern boolean CanSM_InitStatus_b;
extern CanSM_BusOffRecoveryStateType CanSM_currBOR_State_a[CANSM_NUM_NETWORKS];
extern uint8 CanSM_BusOff_Cntr_a[CANSM_NUM_NETWORKS];
extern uint8 CanSM_stBORMode_a[CANSM_NUM_NETWORKS];
extern uint8 CanSM_stMutex_a[CANSM_NUM_NETWORKS];
extern boolean CanSM_stBusOffISRPend_a[CANSM_NUM_NETWORKS];
extern uint32 CanSM_ChangeBaudRate_Value_a[CANSM_NUM_NETWORKS];
extern boolean CanSM_CheckBR_Status_a[CANSM_NUM_NETWORKS];
extern CanSM_ChangeBR_Substates CanSM_ChangeBR_Substates_a[CANSM_NUM_NETWORKS];
extern CanSM_TxTimeoutexception_Substates CanSM_TxTimeoutexception_Substates_a[CANSM_NUM_NETWORKS];
extern CanSM_TxTimeoutexception_Substates CanSM_T_Tx_Timeout_Exception;
}

// Exclusive areas: each suspends and resumes all interrupts.
#define CANSM_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_CanSM_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_CanSM_##name(void) { Os_ResumeAllInterrupts(); }
// Expands to SchM_Enter_CanSM_BOR_Nw_ModesNoNest and its Exit counterpart. Every path that enters
// must also exit, early returns included, or interrupts stay suspended.
CANSM_EXCLUSIVE_AREA(BOR_Nw_ModesNoNest)
CANSM_EXCLUSIVE_AREA(BaudModesNoNest)
CANSM_EXCLUSIVE_AREA(GetMutexNoNest)
#undef CANSM_EXCLUSIVE_AREA
