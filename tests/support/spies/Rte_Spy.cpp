// Recording double of the RTE for tests of the OS and the task bodies: what
// the OS needs to run the tasks. Rte_Start queues the initial mode
// transitions (Rte_ModeState.cpp, shared with the RTE) and starts the
// schedule table one tick after the current counter value; the timer
// stimulation advances the RTE tick counter on every OS tick.
#include "BswM.h"
#include "Os.h"
#include "Rte_BswM.h"
#include "Rte_Cbk.h"
#include "Rte_ClientServer.h"
#include "Rte_DoIP.h"
#include "Rte_ComM.h"
#include "Rte_Internal.h"
#include "Rte_Main.h"
#include "Rte_Mode.h"
#include "vecu_Stub.h"

namespace {

constexpr TickType kScheduleTableOffset = 1u;
constexpr uint16 kTickDividerReload = 1u;

uint16 g_tickDivider = kTickDividerReload;
boolean g_schmInitialized = FALSE;

}  // namespace

extern "C" {

boolean Rte_Initialized = FALSE;

Std_ReturnType Rte_Start(void) {
  VECU_STUB_RECORD();
  Rte_Initialized = TRUE;
  Rte_IModeInit();
  return (Os_StartScheduleTableRel(Rte_ScheduleTable, kScheduleTableOffset) == E_OK) ? RTE_E_OK
                                                                                      : RTE_E_LIMIT;
}

void SchM_Init(void) {
  VECU_STUB_RECORD();
  if (g_schmInitialized == FALSE) {
    g_schmInitialized = TRUE;
  }
}

void SchM_Deinit(void) {
  VECU_STUB_RECORD();
  g_schmInitialized = FALSE;
}

void Rte_TimerStimulation(void) {
  VECU_STUB_RECORD();
  --g_tickDivider;
  if (g_tickDivider == 0u) {
    g_tickDivider = kTickDividerReload;
    (void)Os_IncrementCounter(Rte_TickCounter);
  }
}

}  // extern "C"

// The mode manager's side: its switch ports queue a switch for the
// mode-switch task as the initial transitions do, its request buffers hold
// what the components last wrote (nothing: 0).
namespace {

Std_ReturnType QueueSwitch(uint8& current, uint8& next, uint8 transition, uint8 mode) {
  if (next != transition) {
    return RTE_E_LIMIT;
  }
  current = transition;
  next = mode;
  (void)Os_ActivateTask(Cont_SBTLwiRte_MSE);
  return RTE_E_OK;
}

}  // namespace

extern "C" {

#define RTE_STUB_BUFFER(name) uint8 name = 0u;
RTE_BSWM_MODE_REQUEST_BUFFERS(RTE_STUB_BUFFER)
#undef RTE_STUB_BUFFER

Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION_currentMode(uint8 data) {
  VECU_STUB_RECORD();
  return QueueSwitch(Rte_ModeCurrent_10, Rte_ModeNext_10, RTE_TRANSITION_BswMComMode, data);
}

Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION_currentMode(uint8 data) {
  VECU_STUB_RECORD();
  return QueueSwitch(Rte_ModeCurrent_11, Rte_ModeNext_11, RTE_TRANSITION_BswMComMode, data);
}

Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION_currentMode(uint8 data) {
  VECU_STUB_RECORD();
  return QueueSwitch(Rte_ModeCurrent_12, Rte_ModeNext_12, RTE_TRANSITION_BswMComMode, data);
}

Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION_currentMode(uint8 data) {
  VECU_STUB_RECORD();
  return QueueSwitch(Rte_ModeCurrent_13, Rte_ModeNext_13, RTE_TRANSITION_BswMComMode, data);
}

// Only marks the RTE stopped; its schedule table runs on.
Std_ReturnType Rte_Stop(void) {
  VECU_STUB_RECORD();
  Rte_Initialized = FALSE;
  return RTE_E_OK;
}

}  // extern "C"

// The communication users' mode ports: nothing is stored.
#define RTE_STUB_COMM_SWITCH(user) \
  VECU_STUB_ANSWER(Std_ReturnType, Rte_Switch_ComM_UM_##user##_currentMode, RTE_E_OK, uint8)
RTE_COMM_USER_PORTS(RTE_STUB_COMM_SWITCH)
#undef RTE_STUB_COMM_SWITCH

// The test client's callbacks behind Com's trampolines do nothing.
#define RTE_STUB_CLIENT_CBK(suffix) \
  VECU_STUB_ANSWER(Std_ReturnType, Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##suffix, RTE_E_OK)
RTE_COM_CLIENT_CALLBACKS(RTE_STUB_CLIENT_CBK)
#undef RTE_STUB_CLIENT_CBK

// The DoIP module's client calls: no user component answers.
VECU_STUB_ANSWER(Std_ReturnType, Rte_Call_DoIP_CBGetGID_GetGID, E_NOT_OK, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, Rte_Call_DoIP_CBGetPowerMode_GetPowerMode, E_NOT_OK, DoIP_PowerStateType*)
VECU_STUB_ANSWER(Std_ReturnType, Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization, E_NOT_OK)
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication,
                 E_NOT_OK, boolean*, const uint8*, const uint8*)
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation,
                 E_NOT_OK, boolean*, const uint8*, const uint8*)
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication,
                 E_NOT_OK, boolean*, const uint8*, const uint8*)
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation,
                 E_NOT_OK, boolean*, const uint8*, const uint8*)
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication,
                 E_NOT_OK, boolean*, const uint8*, uint8*)
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation,
                 E_NOT_OK, boolean*, const uint8*, uint8*)

// The CAN test client's checksum callouts of Com's transmit I-PDUs: no
// client is connected, so they let Com send the PDU as it is.
#define RTE_SPY_CHECKSUM_CALLOUT(port, runnable) \
  VECU_STUB_ANSWER(boolean, Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port##_Callout, TRUE, PduIdType, const uint8*)
RTE_CS_CAN_CHECKSUM(RTE_SPY_CHECKSUM_CALLOUT)
#undef RTE_SPY_CHECKSUM_CALLOUT
