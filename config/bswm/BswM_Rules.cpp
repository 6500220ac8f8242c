// The mode manager's rules of this ECU and their evaluation entries.
#include "BswM_Rules.h"

namespace {

// Decides which action lists run when a request source has a new mode. A BswM_CalcRule_ entry
// passes its request type and external id to EvaluateSource, which goes through kRules and calls
// the rule function of each rule reading that source. The rule function calls Evaluate, which
// compares the stored mode with the rule's value, runs a list and records the outcome in
// BswM_Prv_RuleState. The new mode must therefore be stored, and the source marked valid, before
// an entry is called. Deferred passes also share the executed flags, which have to be cleared
// before rules can run in a later pass.
enum class Kind : uint8 { kTriggered, kConditional };
// Applied to the stored mode and the rule's value; rule 40 is the one rule that uses kNotEqual.
enum class Op : uint8 { kEqual, kNotEqual };

// One rule: the request source it reads (request type and external id), its
// condition on the source's stored mode, its kind and its action lists.
struct Rule {
  // Index into BswM_Prv_ReqTypes_cast, so it must name a type with a filled entry there; otherwise
  // the source is not found and the rule has no effect.
  uint8 type;
  // The external id, not the array index: user 20 is written as 20 here although its modes are
  // stored at index 8.
  uint16 id;
  Op op;
  // 16 bits wide to cover generic modes; 8-bit modes are widened before the comparison.
  uint16 value;
  // A triggered rule runs its true list only on becoming true, a conditional one at each
  // evaluation in which it holds. Rule 4, triggered on mode 2, runs once for the modes 2, 2 and
  // again after 1, 2; rule 14, conditional on mode 0, runs twice for 0, 0.
  Kind kind;
  // Called without a null check, so every rule must have one.
  void (*trueList)(void);
  // May be null, and is used for conditional rules only. Rule 37 alone has one: mode 3 of PNC 0
  // runs its true list, any other mode its false list.
  void (*falseList)(void);
};

// Short names for the columns of kRules, so that a rule fits on one row.
constexpr Kind T = Kind::kTriggered;
constexpr Kind C = Kind::kConditional;
constexpr Op EQ = Op::kEqual;
constexpr Op NE = Op::kNotEqual;
constexpr uint8 CANSM = BSWM_REQTYPE_CANSM;
constexpr uint8 COMM = BSWM_REQTYPE_COMM;
constexpr uint8 ETHSM = BSWM_REQTYPE_ETHSM;
constexpr uint8 FRSM = BSWM_REQTYPE_FRSM;
// Rows marked USER read the generic requests, the one kind with 16-bit ids and modes.
constexpr uint8 USER = BSWM_REQTYPE_GENERIC;
constexpr uint8 LINSM = BSWM_REQTYPE_LINSM;
constexpr uint8 NVM = BSWM_REQTYPE_NVM_JOBMODE;
constexpr uint8 PNC = BSWM_REQTYPE_COMM_PNC;

// These paste the common prefix onto the list name: BL(Can_IpduGroup_Start) becomes
// BswM_ActionList_BswMActionList_SBTLwiRte_Can_IpduGroup_Start. A search for the full function
// name therefore does not find its row in kRules.
#define AL(name) BswM_ActionList_AL_##name
#define BL(tail) BswM_ActionList_BswMActionList_SBTLwiRte_##tail
#define OL(tail) BswM_ActionList_BswMActionList_SBTLwoRte_##tail

// By rule index.
const Rule kRules[BSWM_CFG_NUM_RULES] = {
    /* 0 */ {USER, 1u, EQ, 1u, T, AL(OS_StartupPhase3), nullptr},
    /* 1 */ {USER, 2u, EQ, 0u, C, AL(FullComm_AllBus), nullptr},
    /* 2 */ {USER, 2u, EQ, 1u, C, AL(ComM_AllowComm), nullptr},
    /* 3 */ {USER, 2u, EQ, 2u, T, AL(ComM_FullComm), nullptr},
    /* 4 */ {CANSM, 3u, EQ, 2u, T, AL(CanSMIndication_CanSM_Network_0), nullptr},
    /* 5 */ {CANSM, 4u, EQ, 2u, T, AL(CanSMIndication_CanSM_Network_1), nullptr},
    /* 6 */ {FRSM, 7u, EQ, 5u, T, AL(FrSMIndication), nullptr},
    /* 7 */ {LINSM, 9u, EQ, 1u, T, AL(LinSMIndication), nullptr},
    /* 8 */ {COMM, 5u, EQ, 0u, T, AL(ComM_EthNVLAN_NoComm), nullptr},
    /* 9 */ {COMM, 6u, EQ, 0u, T, AL(ComM_EthVLAN_NoComm), nullptr},
    /* 10 */ {ETHSM, 5u, EQ, 3u, T, AL(EthSMIndication_EthSM_Network_NVLAN), nullptr},
    /* 11 */ {ETHSM, 6u, EQ, 3u, T, AL(EthSMIndication_EthSM_Network_VLAN), nullptr},
    /* 12 */ {COMM, 3u, EQ, 2u, T, BL(Can_0_COMM_FULL_COMMUNICATION), nullptr},
    /* 13 */ {COMM, 3u, EQ, 0u, T, BL(Can_0_COMM_NO_COMMUNICATION), nullptr},
    /* 14 */ {USER, 32u, EQ, 0u, C, BL(Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Start), nullptr},
    /* 15 */ {USER, 32u, EQ, 0u, C, BL(Can_0_Tx_SG_0_TxNotification_IpduGroup_Start), nullptr},
    /* 16 */ {USER, 32u, EQ, 0u, C, BL(Can_0_Tx_SG_0_Direct_IpduGroup_Start), nullptr},
    /* 17 */ {USER, 32u, EQ, 0u, C, BL(Can_0_Tx_SG_0_Periodic_IpduGroup_Start), nullptr},
    /* 18 */ {USER, 33u, EQ, 1u, C, BL(Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Stop), nullptr},
    /* 19 */ {USER, 33u, EQ, 1u, C, BL(Can_0_Tx_SG_0_TxNotification_IpduGroup_Stop), nullptr},
    /* 20 */ {USER, 33u, EQ, 1u, C, BL(Can_0_Tx_SG_0_Direct_IpduGroup_Stop), nullptr},
    /* 21 */ {USER, 33u, EQ, 1u, C, BL(Can_0_Tx_SG_0_Periodic_IpduGroup_Stop), nullptr},
    /* 22 */ {USER, 34u, EQ, 1u, C, BL(CAN_Invalidate_IpduGroup_Stop), nullptr},
    /* 23 */ {USER, 35u, EQ, 0u, C, BL(CAN_Invalidate_IpduGroup_Start), nullptr},
    /* 24 */ {USER, 36u, EQ, 1u, C, BL(CAN_Tx_Rx_TO_0_IpduGroup_Stop), nullptr},
    /* 25 */ {USER, 37u, EQ, 0u, C, BL(CAN_Tx_Rx_TO_0_IpduGroup_Start), nullptr},
    /* 26 */ {USER, 38u, EQ, 1u, C, BL(CAN_Init_Sig_IpduGroup_Stop), nullptr},
    /* 27 */ {USER, 39u, EQ, 0u, C, BL(CAN_Init_Sig_IpduGroup_Start), nullptr},
    /* 28 */ {USER, 40u, EQ, 1u, C, BL(CAN_Basic_Tx_Rx_0_IpduGroup_Stop), nullptr},
    /* 29 */ {USER, 41u, EQ, 0u, C, BL(CAN_Basic_Tx_Rx_0_IpduGroup_Start), nullptr},
    /* 30 */ {USER, 0u, EQ, 1u, C, BL(Can_CommunicationAllowed), nullptr},
    /* 31 */ {USER, 3u, EQ, 7u, T, BL(Deadline_Monitoring_Enable), nullptr},
    /* 32 */ {USER, 4u, EQ, 6u, T, BL(Deadline_Monitoring_Disable), nullptr},
    /* 33 */ {COMM, 3u, EQ, 2u, C, BL(Can_IpduGroup_Start), nullptr},
    /* 34 */ {COMM, 3u, EQ, 0u, C, BL(Can_IpduGroup_Stop), nullptr},
    /* 35 */ {USER, 42u, EQ, 1u, C, BL(Can_TimeBase_IPduGroup_Stop), nullptr},
    /* 36 */ {USER, 43u, EQ, 0u, C, BL(Can_TimeBase_IPduGroup_Start), nullptr},
    /* 37 */ {PNC, 0u, EQ, 3u, C, BL(Can_0_COMM_PNC_NO_COMMUNICATION), BL(Can_0_COMM_PNC_FULL_COMMUNICATION)},
    /* 38 */ {USER, 5u, EQ, 1u, C, BL(Eth_CommunicationAllowed), nullptr},
    /* 39 */ {USER, 6u, EQ, 1u, C, BL(EcuM_PrepareShutdown), nullptr},
    /* 40 */ {NVM, 13u, NE, 2u, C, BL(EcuM_Shutdown), nullptr},
    /* 41 */ {USER, 44u, EQ, 1u, C, BL(Eth0_IpduGroup_Stop), nullptr},
    /* 42 */ {USER, 45u, EQ, 0u, C, BL(Eth0_IpduGroup_Start), nullptr},
    /* 43 */ {USER, 7u, EQ, 1u, C, BL(Eth_CommunicationAllowed), nullptr},
    /* 44 */ {USER, 46u, EQ, 1u, C, BL(Flexray_IpduGroup_Stop), nullptr},
    /* 45 */ {USER, 47u, EQ, 0u, C, BL(Flexray_IpduGroup_Start), nullptr},
    /* 46 */ {USER, 8u, EQ, 1u, C, BL(Fr_CommunicationAllowed), nullptr},
    /* 47 */ {USER, 9u, EQ, 1u, C, BL(Fr_PduGroupSwitch), nullptr},
    /* 48 */ {USER, 20u, EQ, 11u, C, BL(LinSM_ScheduleTable_Gateway), nullptr},
    /* 49 */ {USER, 49u, EQ, 1u, C, BL(IpduM_Basic_IpduGroup_Stop), nullptr},
    /* 50 */ {USER, 48u, EQ, 0u, C, BL(IpduM_Basic_IpduGroup_Start), nullptr},
    /* 51 */ {USER, 50u, EQ, 1u, C, BL(Lin0_IpduGroup_Stop), nullptr},
    /* 52 */ {USER, 51u, EQ, 0u, C, BL(Lin0_IpduGroup_Start), nullptr},
    /* 53 */ {USER, 23u, EQ, 1u, C, BL(Lin_CommunicationAllowed), nullptr},
    /* 54 */ {USER, 24u, EQ, 12u, C, BL(LinSM_ScheduleTable_Sporadic), nullptr},
    /* 55 */ {USER, 25u, EQ, 8u, C, BL(LinSM_ScheduleTable_0), nullptr},
    /* 56 */ {USER, 26u, EQ, 9u, C, BL(LinSM_ScheduleTable_DiagRequest), nullptr},
    /* 57 */ {USER, 27u, EQ, 10u, C, BL(LinSM_ScheduleTable_DiagResponse), nullptr},
    /* 58 */ {USER, 28u, EQ, 1u, C, BL(LinTp_CommunicationAllowed), nullptr},
    /* 59 */ {USER, 29u, EQ, 8u, C, BL(LinSM_ScheduleTable_MRF), nullptr},
    /* 60 */ {USER, 30u, EQ, 9u, C, BL(LinSM_ScheduleTable_SRF), nullptr},
    /* 61 */ {USER, 53u, EQ, 1u, C, BL(SD_IpduGroup_Stop), nullptr},
    /* 62 */ {USER, 52u, EQ, 0u, C, BL(SD_IpduGroup_Start), nullptr},
    /* 63 */ {USER, 52u, EQ, 0u, C, BL(SD_CommunicationAllowed), nullptr},
    /* 64 */ {USER, 13u, EQ, 0u, C, OL(DemSignalValidate_IpduGroup_Stop), nullptr},
    /* 65 */ {USER, 12u, EQ, 1u, C, OL(DemSignalValidate_IpduGroup_Start), nullptr},
    /* 66 */ {USER, 13u, EQ, 0u, C, OL(DemSignalValidate_IpduGroup_Stop), nullptr},
    /* 67 */ {USER, 12u, EQ, 1u, C, OL(DemSignalValidate_IpduGroup_Start), nullptr},
    /* 68 */ {USER, 11u, EQ, 0u, C, OL(Ethernet_TCP_IpduGroup_Stop), nullptr},
    /* 69 */ {USER, 10u, EQ, 1u, C, OL(Ethernet_TCP_IpduGroup_Start), nullptr},
    /* 70 */ {USER, 18u, EQ, 0u, C, OL(Flexray_IpduGroup_Stop), nullptr},
    /* 71 */ {USER, 19u, EQ, 1u, C, OL(Flexray_IpduGroup_Start), nullptr},
    /* 72 */ {USER, 15u, EQ, 0u, C, OL(ComSigGw_Can_IpduGroup_Stop), nullptr},
    /* 73 */ {USER, 14u, EQ, 1u, C, OL(ComSigGw_Can_IpduGroup_Start), nullptr},
    /* 74 */ {USER, 21u, EQ, 0u, C, OL(ComGw_Can_Fr_IpduGroup_Stop), nullptr},
    /* 75 */ {USER, 22u, EQ, 1u, C, OL(ComGw_Can_Fr_IpduGroup_Start), nullptr},
};

#undef AL
#undef BL
#undef OL

// The source index of an external id in a request type's id table.
bool FindSource(const BswM_Prv_ReqType_tst& t, uint16 id, uint16* index) {
  // A type with an empty entry has a count of zero, so the loop is skipped and neither table
  // pointer is read.
  for (uint16 i = 0u; i < t.NumId_u16; ++i) {
    // A non-null 16-bit table selects the wide ids; otherwise the 8-bit table is read and its
    // entry widened.
    const uint16 entry = (t.IdTab16_pcu16 != nullptr) ? t.IdTab16_pcu16[i] : t.IdTab8_pcu8[i];
    if (entry == id) {
      *index = i;
      // The first match wins, so a repeated id would hide the later source.
      return true;
    }
  }
  // On failure *index is left as it was, so callers must test the result before using it.
  return false;
}

// The index has to come from FindSource on the same request type, as it is used here without a
// range check.
uint16 StoredMode(const BswM_Prv_ReqType_tst& t, uint16 index) {
  return (t.Modes16_pu16 != nullptr) ? t.Modes16_pu16[index] : t.Modes8_pu8[index];
}

// Evaluates one rule on the current stored mode of its source; the state is
// written after the list has run.
void Evaluate(uint8 rule) {
  // Neither the source's validity flag nor the rule's executed flag is looked at here;
  // EvaluateSource handles both. A rule function called directly thus evaluates whatever mode is
  // stored, even the start value.
  const Rule& r = kRules[rule];
  const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[r.type];
  uint16 index = 0u;
  // Without a source there is no mode to judge, so the rule keeps its previous state.
  if (!FindSource(t, r.id, &index)) {
    return;
  }
  const uint16 mode = StoredMode(t, index);
  const bool holds = (r.op == Op::kEqual) ? (mode == r.value) : (mode != r.value);
  if (holds) {
    // Testing for "not TRUE" makes UNDEFINED count like FALSE, so a triggered rule also fires when
    // its very first evaluation holds. Conditional rules ignore the state altogether.
    if ((r.kind == Kind::kConditional) || (BswM_Prv_RuleState[rule] != BSWM_TRUE)) {
      r.trueList();
    }
    // While the list runs, the state still shows the previous outcome.
    BswM_Prv_RuleState[rule] = BSWM_TRUE;
  } else {
    // A triggered rule that no longer holds runs nothing, but the FALSE written below arms it for
    // the next time it holds.
    if ((r.kind == Kind::kConditional) && (r.falseList != nullptr)) {
      r.falseList();
    }
    BswM_Prv_RuleState[rule] = BSWM_FALSE;
  }
}

// BSWM_CFG_RULE_NAMES applies the given macro to the index and name of each rule. These two turn
// the list into table elements, hence the comma at the end.
#define BSWM_CFG_FLAG_PTR(index, name) &BswM_Cfg_flgDrfdRuleExecuted_##name,
#define BSWM_CFG_RULE_FCT(index, name) &BswM_Rule_##name,

// Filled in the order of the name list, whereas the rule functions pass on the index written in
// that list. Both must agree with the row order of kRules, or the loop in EvaluateSource would
// match one rule and run another.
boolean* const kExecuted[BSWM_CFG_NUM_RULES] = {BSWM_CFG_RULE_NAMES(BSWM_CFG_FLAG_PTR)};
void (*const kRuleFunctions[BSWM_CFG_NUM_RULES])(void) = {BSWM_CFG_RULE_NAMES(BSWM_CFG_RULE_FCT)};

#undef BSWM_CFG_RULE_FCT
#undef BSWM_CFG_FLAG_PTR

// Evaluates, in ascending rule index, the rules that read the source with
// this external id, provided the source has been requested at least once.
// In a deferred pass each rule is evaluated at most once.
void EvaluateSource(uint8 type, uint16 id, BswM_ReqProcessing_ten processing) {
  const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[type];
  uint16 index = 0u;
  // A source that is unknown or not yet valid leaves its rules' states untouched, so they keep
  // their start values.
  if (!FindSource(t, id, &index) || (t.Info_pst[index].ModeReqVld_bl == FALSE)) {
    return;
  }
  // The counter is 8 bits wide, which is enough for the highest rule index, 75. With more than 255
  // rules it would wrap around and the loop would not end.
  for (uint8 rule = 0u; rule < BSWM_CFG_NUM_RULES; ++rule) {
    // Several rules may read one source, so the loop goes on after a match: user 32 leads to rules
    // 14 to 17, in that order.
    if ((kRules[rule].type != type) || (kRules[rule].id != id)) {
      continue;
    }
    // Immediate processing neither reads nor sets the executed flag, so a rule run this way can
    // still run in the deferred pass.
    if (processing == BSWM_IMMEDIATE) {
      kRuleFunctions[rule]();
    } else if (*kExecuted[rule] == FALSE) {
      // The flag is set only after the rule has returned, and stays set until
      // BswM_Cfg_ClearFlgDrfdRuleExecuted.
      kRuleFunctions[rule]();
      *kExecuted[rule] = TRUE;
    }
  }
}

}  // namespace

extern "C" {

// Every rule starts undefined, except the two shutdown rules.
BswM_RuleInitState_ten BswM_Prv_RuleState[BSWM_CFG_NUM_RULES] = {
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_FALSE,     BSWM_FALSE,     BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED,
    BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED, BSWM_UNDEFINED};

// Defines a rule's executed flag and its parameterless function, which does no more than pass its
// fixed index to Evaluate.
#define BSWM_CFG_DEFINE_RULE(index, name)                  \
  boolean BswM_Cfg_flgDrfdRuleExecuted_##name = FALSE;     \
  void BswM_Rule_##name(void) { Evaluate(index); }
// Creates the flags and functions whose addresses kExecuted and kRuleFunctions already hold, so a
// new name in the list extends all of them; its row in kRules and its start state must be added by
// hand.
BSWM_CFG_RULE_NAMES(BSWM_CFG_DEFINE_RULE)
#undef BSWM_CFG_DEFINE_RULE

void BswM_Cfg_ClearFlgDrfdRuleExecuted(void) {
  // Resets all rules at once. Without this between two deferred passes, a rule that ran in the
  // first would be skipped in the second.
  for (boolean* flag : kExecuted) {
    *flag = FALSE;
  }
}

// Network 3 leads to rule 4 and network 4 to rule 5.
void BswM_CalcRule_CanSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_CANSM, Network, processing);
}

// Network 3 has four rules. On its first mode 2, the triggered rule 12 and the conditional rule 33
// both run their lists; if mode 2 is indicated again, only rule 33 does. Networks 4, 7 and 9 are
// known sources, but no rule reads them.
void BswM_CalcRule_ComMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_COMM, Network, processing);
}

// Networks 5 and 6 lead to the triggered rules 10 and 11, which hold in state 3.
void BswM_CalcRule_EthSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_ETHSM, Network, processing);
}

void BswM_CalcRule_FrSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_FRSM, Network, processing);
}

// Serves the largest group of rules. User 2 selects among three: mode 0 runs the list of rule 1,
// mode 1 that of rule 2, and mode 2 that of rule 3, the last only on the change to it.
void BswM_CalcRule_GenericRequest(BswM_UserType User, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_GENERIC, User, processing);
}

void BswM_CalcRule_LinSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_LINSM, Network, processing);
}

// Service 13 leads to rule 40, which is conditional: each evaluation with a result other than 2
// runs its list.
void BswM_CalcRule_NvMJobModeIndication(uint8 ServiceId, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_NVM_JOBMODE, ServiceId, processing);
}

// PNC 0 leads to rule 37, which runs one of its two lists at each evaluation. PNC 1 is stored, but
// no rule reads it.
void BswM_CalcRule_ComMPncRequest(PNCHandleType Pnc, BswM_ReqProcessing_ten processing) {
  EvaluateSource(BSWM_REQTYPE_COMM_PNC, Pnc, processing);
}

// No rule reads the watchdog's partition-reset source.
void BswM_CalcRule_WdgMRequestPartitionReset(BswM_ReqProcessing_ten) {}

// No row of kRules reads the sources of these entries either, so a call runs no list and changes
// no rule state. A rule on one of them would need a filled entry in BswM_Prv_ReqTypes_cast and a
// call of EvaluateSource here.
void BswM_CalcRule_DcmComModeRequest(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_ComMInitiateReset(BswM_ReqProcessing_ten) {}
void BswM_CalcRule_DcmApplicationUpdatedIndication(BswM_ReqProcessing_ten) {}
void BswM_CalcRule_EcuMIndication(BswM_ReqProcessing_ten) {}
void BswM_CalcRule_EcuMWakeupSource(EcuM_WakeupSourceType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_EcuMRUNRequestIndication(BswM_ReqProcessing_ten) {}
void BswM_CalcRule_J1939DcmBroadcastStatus(BswM_ReqProcessing_ten) {}
void BswM_CalcRule_J1939Nm_StateChangeNotification(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_LinScheduleIndication(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_LinTpModeRequest(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_NvMRequest(NvM_BlockIdType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_SdClientServiceCurrentState(uint16, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_SdConsumedEventGroupCurrentState(uint16, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_SdEventHandlerCurrentState(uint16, BswM_ReqProcessing_ten) {}

}  // extern "C"
