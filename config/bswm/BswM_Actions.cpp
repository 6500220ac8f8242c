// The mode manager's actions and action lists of this ECU.
//
// Every action first writes "no outcome" (3) to its result byte; only user
// requests, LIN schedule requests and RTE mode switches report E_OK or
// E_NOT_OK. An I-PDU group switch only edits the mode manager's group vector
// and marks it changed: the engine applies the vector once after the
// evaluation that ran the action.
#include <initializer_list>

#include "BswM_Rules.h"
#include "CanSM.h"
#include "Com.h"
#include "ComM.h"
#include "Dem.h"
#include "EcuM.h"
#include "EthSM.h"
#include "FrSM.h"
#include "LinSM.h"
#include "NvM.h"
#include "Os.h"
#include "Rte_BswM.h"

namespace {

// This value differs from both E_OK and E_NOT_OK, so an action that leaves it in the result byte
// cannot end a list in RunList.
constexpr Std_ReturnType kNoOutcome = BSWM_NO_RET_VALUE;
constexpr uint16 kBswMCaller = BSWM_MODULE_ID;
constexpr NetworkHandleType kLinChannel = 9u;
constexpr Com_IpduGroupIdType kDeadlineMonitoringGroup = 15u;
// What an RTE mode switch returns while a switch of the port is pending.
constexpr Std_ReturnType kRteSwitchPending = 130u;

// Works on single groups in the shared vector, so groups named in neither list keep the state that
// earlier actions gave them.
void GroupSwitch(Std_ReturnType* r, std::initializer_list<uint8> started,
                 std::initializer_list<uint8> stopped) {
  *r = kNoOutcome;
  for (const uint8 group : started) {
    Com_SetIpduGroup(BswM_IPduGrpVctr_au8, group, TRUE);
  }
  // Stops are written after starts, so a group named in both lists ends up stopped.
  for (const uint8 group : stopped) {
    Com_SetIpduGroup(BswM_IPduGrpVctr_au8, group, FALSE);
  }
  // The flag is set even when both lists are empty or no bit really changed. Without it the edited
  // vector would not be picked up after the evaluation.
  BswM_PduGrpSwt_b = TRUE;
}

// Reception deadline monitoring takes effect inside the action.
void DeadlineMonitoring(Std_ReturnType* r, boolean on) {
  *r = kNoOutcome;
  // This is a separate vector from the one GroupSwitch edits, and BswM_PduGrpSwt_b stays untouched
  // because the next call hands the vector to Com directly.
  Com_SetIpduGroup(BswM_DM_IPduGrpVctr_au8, kDeadlineMonitoringGroup, on);
  Com_ReceptionDMControl(BswM_DM_IPduGrpVctr_au8);
}

// Maps the result of the switch function sw onto the byte RunList understands. RTE_E_OK becomes
// E_OK and 130, a switch still pending, becomes E_NOT_OK. Any other code leaves the byte at 3, so
// it does not count as a failure for an abort-on-fail item.
void RteSwitch(Std_ReturnType* r, Std_ReturnType (*sw)(uint8), uint8 mode) {
  *r = kNoOutcome;
  const Std_ReturnType result = sw(mode);
  if (result == RTE_E_OK) {
    *r = E_OK;
  } else if (result == kRteSwitchPending) {
    *r = E_NOT_OK;
  }
}

// The result of ComM_RequestComMode is stored unchanged. RunList compares it with E_NOT_OK only,
// so any other code lets the list go on.
void UserRequest(Std_ReturnType* r, ComM_UserHandleType user) {
  *r = kNoOutcome;
  *r = ComM_RequestComMode(user, COMM_FULL_COMMUNICATION);
}

// Nothing is reported back, so the byte stays at 3 whether the permission is given (TRUE) or
// withdrawn (FALSE).
void Allow(Std_ReturnType* r, NetworkHandleType channel, boolean allowed) {
  *r = kNoOutcome;
  ComM_CommunicationAllowed(channel, allowed);
}

// Unlike BusRequest, this passes the state manager's answer on, so a refused schedule can be seen
// as E_NOT_OK in the result byte.
void Schedule(Std_ReturnType* r, LinIf_SchHandleType schedule) {
  *r = kNoOutcome;
  *r = LinSM_ScheduleRequest(kLinChannel, schedule);
}

// Shared by the CAN, FlexRay, LIN and Ethernet state managers, whose request functions have the
// same signature. The answer is dropped, so a refused request leaves the byte at 3 and the list
// moves on to its next item.
void BusRequest(Std_ReturnType* r, Std_ReturnType (*request)(NetworkHandleType, ComM_ModeType),
                NetworkHandleType network) {
  *r = kNoOutcome;
  (void)request(network, COMM_FULL_COMMUNICATION);
}

void Callout(Std_ReturnType* r, void (*callout)(void)) {
  *r = kNoOutcome;
  // The callout takes no arguments, so it cannot learn from this call which network the action was
  // for.
  callout();
}

// One item of an action list: an action, or a rule evaluated in its place.
struct Item {
  // Takes precedence: when it is set, RunList does not look at rule.
  void (*action)(Std_ReturnType*);
  // Used only when action is null, and then called without a check, so an item must set at least
  // one of the two.
  void (*rule)(void);
  bool abortOnFail;
};

// Runs the items in order; after an item marked abort-on-fail whose result
// byte holds E_NOT_OK the list ends.
void RunList(std::initializer_list<Item> items) {
  // One byte serves the whole list. Each action overwrites it, so a failure of an unmarked item is
  // forgotten once the next action starts.
  Std_ReturnType action_RetVal_u8 = kNoOutcome;
  for (const Item& item : items) {
    if (item.action != nullptr) {
      item.action(&action_RetVal_u8);
    } else {
      // A rule does not receive the byte, which therefore still holds the previous action's
      // result. An abort mark on a rule item would test that older result.
      item.rule();
    }
    if (item.abortOnFail && (action_RetVal_u8 == E_NOT_OK)) {
      return;
    }
  }
}

// Builds an item whose result is ignored; the list goes on even after E_NOT_OK.
constexpr Item Do(void (*action)(Std_ReturnType*)) { return {action, nullptr, false}; }
// Builds an item that ends the list when its action leaves E_NOT_OK.
constexpr Item DoOrAbort(void (*action)(Std_ReturnType*)) { return {action, nullptr, true}; }

}  // namespace

extern "C" {

// --- Actions of the integration layer -------------------------------------------------

void BswM_Action_AI_Can0_FullComm(Std_ReturnType* r) { BusRequest(r, CanSM_RequestComMode, 0u); }
// These numbers go to the bus state managers and are not the ComM channels used by Allow: the
// second CAN bus is 1 here and 4 there.
void BswM_Action_AI_Can1_FullComm(Std_ReturnType* r) { BusRequest(r, CanSM_RequestComMode, 1u); }
void BswM_Action_AI_Fr_FullComm(Std_ReturnType* r) { BusRequest(r, FrSM_RequestComMode, 0u); }
void BswM_Action_AI_Lin_FullComm(Std_ReturnType* r) { BusRequest(r, LinSM_RequestComMode, 0u); }
void BswM_Action_AI_EthNVLAN_FullComm(Std_ReturnType* r) { BusRequest(r, EthSM_RequestComMode, 0u); }
void BswM_Action_AI_EthVLAN_FullComm(Std_ReturnType* r) { BusRequest(r, EthSM_RequestComMode, 1u); }

// Users ComMUser_CAN_0_User_0, ComMUser_CAN_1_User_1, ComMUser_FR_0_User_0,
// ComMUser_LIN_0_User_0, ComMUser_ETH_NVLAN and ComMUser_ETH_VLAN.
void BswM_Action_AI_ComM_Can0_ReqFullComm(Std_ReturnType* r) { UserRequest(r, 0u); }
// User handles are a third numbering, separate from networks and channels: the second CAN bus is
// user 7, network 1 and channel 4.
void BswM_Action_AI_ComM_Can1_ReqFullComm(Std_ReturnType* r) { UserRequest(r, 7u); }
void BswM_Action_AI_ComM_Fr_ReqFullComm(Std_ReturnType* r) { UserRequest(r, 13u); }
void BswM_Action_AI_ComM_Lin_ReqFullComm(Std_ReturnType* r) { UserRequest(r, 15u); }
void BswM_Action_AI_ComM_Eth_NVLAN_ReqFullComm(Std_ReturnType* r) { UserRequest(r, 11u); }
void BswM_Action_AI_ComM_Eth_VLAN_ReqFullComm(Std_ReturnType* r) { UserRequest(r, 12u); }

void BswM_Action_AI_AllowComm_Can0(Std_ReturnType* r) { Allow(r, 3u, TRUE); }
void BswM_Action_AI_AllowComm_Can1(Std_ReturnType* r) { Allow(r, 4u, TRUE); }
void BswM_Action_AI_AllowComm_Fr(Std_ReturnType* r) { Allow(r, 7u, TRUE); }
void BswM_Action_AI_AllowComm_Lin(Std_ReturnType* r) { Allow(r, 9u, TRUE); }
void BswM_Action_AI_AllowComm_EthNVLAN(Std_ReturnType* r) { Allow(r, 5u, TRUE); }
void BswM_Action_AI_AllowComm_EthVLAN(Std_ReturnType* r) { Allow(r, 6u, TRUE); }
// Same channel as the matching allow action, so the later of the two calls decides.
void BswM_Action_AI_NoComm_EthNVLAN(Std_ReturnType* r) { Allow(r, 5u, FALSE); }
void BswM_Action_AI_NoComm_EthVLAN(Std_ReturnType* r) { Allow(r, 6u, FALSE); }

void BswM_Action_AI_CanSMIndication_CanSM_Network_0(Std_ReturnType* r) {
  Callout(r, BswMAppl_CanSM_CurrentState_Full_Communication);
}
// Both CAN networks end in the same callout, as do both Ethernet networks further down.
void BswM_Action_AI_CanSMIndication_CanSM_Network_1(Std_ReturnType* r) {
  Callout(r, BswMAppl_CanSM_CurrentState_Full_Communication);
}
void BswM_Action_AI_FrSMIndication(Std_ReturnType* r) {
  Callout(r, BswMAppl_FrSM_CurrentState_Full_Communication);
}
void BswM_Action_AI_LinSMIndication(Std_ReturnType* r) {
  Callout(r, BswMAppl_LinSM_CurrentState_Full_Communication);
}
void BswM_Action_AI_EthSMIndication_EthSM_Network_NVLAN(Std_ReturnType* r) {
  Callout(r, BswMAppl_EthSM_CurrentState_Full_Communication);
}
void BswM_Action_AI_EthSMIndication_EthSM_Network_VLAN(Std_ReturnType* r) {
  Callout(r, BswMAppl_EthSM_CurrentState_Full_Communication);
}

// The OS idle loop: returns only at the end of the run.
void BswM_Action_AI_OSInit_DummyAction(Std_ReturnType* r) {
  *r = kNoOutcome;
  (void)Os_Cbk_Idle();
}

// --- Actions of the test layers ------------------------------------------------------

void BswM_Action_BswMAction_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION(Std_ReturnType* r) {
  // The full-communication actions pass mode 0 and the no-communication ones mode 1, each to its
  // own switch port, so function and number must be changed as a pair.
  RteSwitch(r, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION_currentMode, 0u);
}
void BswM_Action_BswMAction_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION(Std_ReturnType* r) {
  RteSwitch(r, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION_currentMode, 1u);
}
void BswM_Action_BswMAction_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION(Std_ReturnType* r) {
  RteSwitch(r, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION_currentMode, 0u);
}
void BswM_Action_BswMAction_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION(Std_ReturnType* r) {
  RteSwitch(r, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION_currentMode, 1u);
}

void BswM_Action_BswMAction_SBTLwiRte_Can_0_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 3u, TRUE); }
void BswM_Action_BswMAction_SBTLwiRte_Can_1_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 4u, TRUE); }
void BswM_Action_BswMAction_SBTLwiRte_DoIP_Eth_NVLAN_CommunicationAllowed(Std_ReturnType* r) {
  Allow(r, 5u, TRUE);
}
void BswM_Action_BswMAction_SBTLwiRte_Eth_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 10u, TRUE); }
// Shares channel 10 with the Eth action above; running either one has the same effect. The Lin and
// LinTp actions share channel 9 in the same way.
void BswM_Action_BswMAction_SBTLwiRte_SD_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 10u, TRUE); }
void BswM_Action_BswMAction_SBTLwiRte_Fr_0_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 7u, TRUE); }
void BswM_Action_BswMAction_SBTLwiRte_Lin_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 9u, TRUE); }
void BswM_Action_BswMAction_SBTLwiRte_LinTp_CommunicationAllowed(Std_ReturnType* r) { Allow(r, 9u, TRUE); }

// The second argument selects the schedule table; the seven actions here use 1 to 7, all on
// kLinChannel.
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_Gateway(Std_ReturnType* r) { Schedule(r, 1u); }
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_Sporadic(Std_ReturnType* r) { Schedule(r, 2u); }
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_0(Std_ReturnType* r) { Schedule(r, 3u); }
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_DiagRequest(Std_ReturnType* r) { Schedule(r, 4u); }
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_DiagResponse(Std_ReturnType* r) { Schedule(r, 5u); }
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_MRF(Std_ReturnType* r) { Schedule(r, 6u); }
void BswM_Action_BswMAction_SBTLwiRte_LinSM_ScheduleTable_SRF(Std_ReturnType* r) { Schedule(r, 7u); }

void BswM_Action_BswMAction_SBTLwiRte_Deadline_Monitoring_Enable(Std_ReturnType* r) {
  DeadlineMonitoring(r, TRUE);
}
void BswM_Action_BswMAction_SBTLwiRte_Deadline_Monitoring_Disable(Std_ReturnType* r) {
  DeadlineMonitoring(r, FALSE);
}

// The shutdown steps; their results are not used.
void BswM_Action_BswMAction_SBTLwiRte_EcuM_Rte_Stop(Std_ReturnType* r) {
  *r = kNoOutcome;
  (void)Rte_Stop();
}
void BswM_Action_BswMAction_SBTLwiRte_EcuM_Dem_Shutdown(Std_ReturnType* r) {
  *r = kNoOutcome;
  Dem_Shutdown();
}
void BswM_Action_BswMAction_SBTLwiRte_EcuM_NvM_WriteAll(Std_ReturnType* r) {
  *r = kNoOutcome;
  // NvM_WriteAll only queues the job; the blocks are written later by the NvM main function, so
  // the data is not yet stored when this action returns.
  NvM_WriteAll();
}
void BswM_Action_BswMAction_SBTLwiRte_EcuM_EcuM_GoDown(Std_ReturnType* r) {
  *r = kNoOutcome;
  (void)EcuM_GoDown(kBswMCaller);
}

#define BSWM_CFG_DEFINE_GROUP_ACTION(name, started, stopped) \
  void BswM_Action_##name(Std_ReturnType* r) { GroupSwitch(r, started, stopped); }
// Expands the table into one action function per entry. The started and stopped parts of an entry
// must be usable as initializer lists of group numbers, as GroupSwitch expects.
BSWM_CFG_GROUP_SWITCH_ACTIONS(BSWM_CFG_DEFINE_GROUP_ACTION)
#undef BSWM_CFG_DEFINE_GROUP_ACTION

// --- Action lists ---------------------------------------------------------------------

#define BSWM_CFG_DEFINE_BSWM_LIST(tail) \
  void BswM_ActionList_BswMActionList_##tail(void) { RunList({Do(BswM_Action_BswMAction_##tail)}); }
#define BSWM_CFG_DEFINE_AL_LIST(tail) \
  void BswM_ActionList_AL_##tail(void) { RunList({Do(BswM_Action_AI_##tail)}); }
BSWM_CFG_SINGLE_ACTION_LISTS(BSWM_CFG_DEFINE_BSWM_LIST, BSWM_CFG_DEFINE_AL_LIST)
#undef BSWM_CFG_DEFINE_AL_LIST
#undef BSWM_CFG_DEFINE_BSWM_LIST

void BswM_ActionList_AL_OS_StartupPhase3(void) { RunList({Do(BswM_Action_AI_OSInit_DummyAction)}); }

// Only the LIN request can end this list: if it returns E_NOT_OK, the two Ethernet users are not
// requested. A refused CAN or FlexRay request does not hold back the others.
void BswM_ActionList_AL_FullComm_AllBus(void) {
  RunList({Do(BswM_Action_AI_ComM_Can0_ReqFullComm), Do(BswM_Action_AI_ComM_Can1_ReqFullComm),
           Do(BswM_Action_AI_ComM_Fr_ReqFullComm), DoOrAbort(BswM_Action_AI_ComM_Lin_ReqFullComm),
           Do(BswM_Action_AI_ComM_Eth_NVLAN_ReqFullComm), Do(BswM_Action_AI_ComM_Eth_VLAN_ReqFullComm)});
}

// All six actions go through Allow, which leaves the byte at 3, so the whole list runs, marked
// items included.
void BswM_ActionList_AL_ComM_AllowComm(void) {
  RunList({Do(BswM_Action_AI_AllowComm_Can0), Do(BswM_Action_AI_AllowComm_Can1),
           DoOrAbort(BswM_Action_AI_AllowComm_Fr), DoOrAbort(BswM_Action_AI_AllowComm_Lin),
           Do(BswM_Action_AI_AllowComm_EthNVLAN), Do(BswM_Action_AI_AllowComm_EthVLAN)});
}

// Asks the state managers directly, whereas AL_FullComm_AllBus goes through ComM users. BusRequest
// leaves the byte at 3, so a refusal on one bus does not keep the later buses from being
// requested.
void BswM_ActionList_AL_ComM_FullComm(void) {
  RunList({Do(BswM_Action_AI_Can0_FullComm), DoOrAbort(BswM_Action_AI_Can1_FullComm),
           DoOrAbort(BswM_Action_AI_Fr_FullComm), DoOrAbort(BswM_Action_AI_Lin_FullComm),
           DoOrAbort(BswM_Action_AI_EthNVLAN_FullComm), DoOrAbort(BswM_Action_AI_EthVLAN_FullComm)});
}

void BswM_ActionList_AL_ComM_EthNVLAN_NoComm(void) { RunList({Do(BswM_Action_AI_NoComm_EthNVLAN)}); }
void BswM_ActionList_AL_ComM_EthVLAN_NoComm(void) { RunList({Do(BswM_Action_AI_NoComm_EthVLAN)}); }

// Written out by hand because the list and its action differ in name, while the list macros above
// paste one shared tail into both.
void BswM_ActionList_BswMActionList_SBTLwiRte_CAN_Tx_Rx_TO_0_IpduGroup_Start(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwiRte_CAN_Tx_Rx_0_TO_IpduGroup_Start)});
}

// One list opens both CAN channels, 3 and then 4.
void BswM_ActionList_BswMActionList_SBTLwiRte_Can_CommunicationAllowed(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwiRte_Can_0_CommunicationAllowed),
           Do(BswM_Action_BswMAction_SBTLwiRte_Can_1_CommunicationAllowed)});
}

void BswM_ActionList_BswMActionList_SBTLwiRte_DoIP_Eth_CommunicationAllowed(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwiRte_DoIP_Eth_NVLAN_CommunicationAllowed)});
}

// The order matters: the RTE stops first, so application software no longer runs through it, then
// Dem closes its event memory, and only then is NvM asked to write. Writing before Dem_Shutdown
// could miss the final event data.
void BswM_ActionList_BswMActionList_SBTLwiRte_EcuM_PrepareShutdown(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwiRte_EcuM_Rte_Stop), Do(BswM_Action_BswMAction_SBTLwiRte_EcuM_Dem_Shutdown),
           Do(BswM_Action_BswMAction_SBTLwiRte_EcuM_NvM_WriteAll)});
}

// Kept apart from the preparation list, which only starts the NvM write; going down has to wait
// until that job has finished.
void BswM_ActionList_BswMActionList_SBTLwiRte_EcuM_Shutdown(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwiRte_EcuM_EcuM_GoDown)});
}

void BswM_ActionList_BswMActionList_SBTLwiRte_Fr_CommunicationAllowed(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwiRte_Fr_0_CommunicationAllowed)});
}

void BswM_ActionList_BswMActionList_SBTLwoRte_Com_KeepAlive_IpduGroup_Stop(void) {
  RunList({Do(BswM_Action_BswMAction_SBTLwoRte_DemSignalValidate_IpduGroup_Stop)});
}

// The only list here that holds a rule instead of an action. RunList calls the rule and gets no
// result back, so whether anything is started is decided inside the rule, while the stop list
// above runs its action unconditionally.
void BswM_ActionList_BswMActionList_SBTLwoRte_Com_KeepAlive_IpduGroup_Start(void) {
  RunList({{nullptr, BswM_Rule_BswMRule_SBTLwoRte_Com_KeepAlive_IpduGroup_Start, false}});
}

}  // extern "C"
