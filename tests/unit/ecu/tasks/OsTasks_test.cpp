// The task bodies call their lists in order, run their sub-rate groups in the
// right activations, take each activation flag once per set, and commit mode
// switches in three phases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Det.h"
#include "FakeOs.h"
#include "Rte_Internal.h"
#include "Rte_Tasks.h"
#include "kvo_MultiStackTrace.h"
#include "kvo_OsCounters.h"
#include "vecu_Stub.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Recording fakes of the real neighbours of the bodies.
extern "C" {
// The fakes log __func__, so the strings in the expected lists must match the function names
// exactly.
void kvo_OsCounters_2ms(void) { VecuStubSpy_Record(__func__); }
void kvo_OsCounters_5ms(void) { VecuStubSpy_Record(__func__); }
void kvo_OsCounters_10ms(void) { VecuStubSpy_Record(__func__); }
void kvo_OsCounters_20ms(void) { VecuStubSpy_Record(__func__); }
void kvo_OsCounters_25ms(void) { VecuStubSpy_Record(__func__); }
void kvo_OsCounters_100ms(void) { VecuStubSpy_Record(__func__); }
void kvo_OsCounters_1000ms(void) { VecuStubSpy_Record(__func__); }
void kvo_LedBlink_10ms(void) { VecuStubSpy_Record(__func__); }
// Reports a good scan, so the 10 ms body is tested on its normal path.
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanCoreLocalStacks(void) {
  VecuStubSpy_Record(__func__);
  return KVO_MULTISTACKTRACE_OK;
}
// Not logged, so an error report does not appear in the call lists that the tests compare.
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
}

namespace {

// When an entry of a body runs.
enum class When { Always, Every20ms, Every50ms, Every100ms, Flag };

// One expected call. The position of a row in its table is the expected position in the body; flag
// is null unless when is When::Flag.
struct Row {
  const char* call;
  When when;
  Rte_REActCounterType* flag;
};

constexpr Row Always(const char* c) { return {c, When::Always, nullptr}; }
constexpr Row Every(When w, const char* c) { return {c, w, nullptr}; }
// Keeps the flag's address, not its value, so a table built once still follows the flag as tests
// set it and bodies take it.
Row IfFlag(Rte_REActCounterType& flag, const char* c) { return {c, When::Flag, &flag}; }

// The order of the rows is itself under test: moving a call in the 10 ms body means moving its row
// here. The table is built on the first call and shared afterwards.
const std::vector<Row>& Task10msRows() {
  static const std::vector<Row> rows = {
      Always("fmu_test_calc"),
      Always("kvo_OsCounters_10ms"),
      Always("Can_MainFunction_BusOff"),
      Always("ComM_MainFunction_ComMChannel_CAN0"),
      Always("ComM_MainFunction_ComMChannel_CAN1"),
      Every(When::Every20ms, "ComM_MainFunction_ComMChannel_FR"),
      Every(When::Every20ms, "ComM_MainFunction_ComMChannel_LIN0"),
      Always("ComM_MainFunction_ComMChannel_Eth_NVLAN"),
      Always("ComM_MainFunction_ComMChannel_Eth_VLAN"),
      Always("EthSM_MainFunction"),
      Always("DoIP_MainFunction"),
      Always("EthIf_MainFunctionRx"),
      Always("UdpNm_MainFunction_0"),
      Always("SoAd_MainFunction"),
      Always("TcpIp_MainFunction"),
      Always("EthIf_MainFunctionTx"),
      Always("EthTrcv_MainFunction"),
      Always("CanSM_MainFunction"),
      Always("Can_MainFunction_Write"),
      Always("Can_MainFunction_Read"),
      Always("CanNm_MainFunction"),
      Always("LinSM_MainFunction_LinSMChannel_0"),
      Always("NORVA_ComM_ModeChange"),
      Always("NvM_MainFunction"),
      Always("MemIf_Qx_MainFunction"),
      Always("kvo_MultiStackTrace_ScanCoreLocalStacks"),
      Always("Xcp_EventChannel_10_ms"),
      Always("Xcp_MainFunction"),
      Always("Dem_MainFunction"),
      Always("FiM_MainFunction"),
      Every(When::Every20ms, "Dcm_CoOpr_MainFunction"),
      Always("BswM_MainFunction"),
      Always("EcuM_MainFunction"),
      Always("Sd_MainFunction"),
      Always("ComM_MainFunction_ComMChannel_J1939_Can0"),
      Always("IpduM_MainFunction"),
      Always("Can_MainFunction_Mode"),
      Always("J1939Rm_MainFunction"),
      Always("CanTSyn_MainFunction"),
      Always("StbM_MainFunction"),
      IfFlag(Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth, "RE_SWC_End2End_Prof2"),
      IfFlag(Rte_ActCount_CPT_SWC_SomeIp_SR_Srlzd_DRE_RE_SWC_SomeIP_SR_Srlzd, "RE_SWC_SomeIP_SR_Srlzd"),
      Every(When::Every100ms, "RE_SWC_GlobalTimeSync"),
      IfFlag(Rte_ActCount_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6, "RE_SWC_End2End_Prof6"),
      Always("Dcm_MainFunction"),
      Always("ComM_MainFunction_ComMChannel_0"),
      Always("ComM_MainFunction_ComMChannel_1"),
      Always("ComM_MainFunction_ComMChannel_2"),
      Always("J1939Nm_MainFunction"),
      Always("J1939Dcm_MainFunction"),
      Always("J1939Tp_MainFunction"),
      Always("ComM_MainFunc_PNC_ComMPnc_0"),
      Always("Dlt_MainFunction"),
      Always("Rx_Proc_10ms"),
      Always("Tx_Proc_10ms"),
      Every(When::Every20ms, "Rx_Proc_20ms"),
      Every(When::Every20ms, "Tx_Proc_20ms"),
      Every(When::Every50ms, "Rx_Proc_50ms"),
      Every(When::Every50ms, "Tx_Proc_50ms"),
      Always("WdgM_MainFunction"),
      Always("kvo_LedBlink_10ms"),
      Always("SWC_DoIP_ActivationLine"),
      IfFlag(Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,
             "RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd"),
      IfFlag(Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,
             "RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd"),
      IfFlag(Rte_ActCount_SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2,
             "RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf"),
  };
  return rows;
}

// Builds the flag's name and the logged name from one token, so the two cannot drift apart:
// BSWM_FLAG_ROW(X) becomes IfFlag(Rte_ActCount_CPT_BswM_DRE_X, "X").
#define BSWM_FLAG_ROW(runnable) IfFlag(Rte_ActCount_CPT_BswM_DRE_##runnable, #runnable)

const std::vector<Row>& BswStartRows() {
  static const std::vector<Row> rows = {
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed),
      Every(When::Every100ms, "Com_MainFunctionRouteSignals"),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed),
      Always("ComM_MainFunction_ComMChannel_ZURU_Eth_0_VLAN"),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest),
      BSWM_FLAG_ROW(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse),
      BSWM_FLAG_ROW(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed),
      Always("kvoCObt_ComManager"),
      Always("kvoCObt_Controller_10ms"),
  };
  return rows;
}

#undef BSWM_FLAG_ROW

// Flag and call are written out separately here because their names do not follow one pattern, as
// the two Waitpoint rows show.
const std::vector<Row>& SbtlRows() {
  static const std::vector<Row> rows = {
      IfFlag(Rte_ActCount_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req,
             "RE_kvo_SBTLwiRte_TestEngine_Req"),
      IfFlag(Rte_ActCount_CPT_kvo_SBTLwiRte_CmdTrigger_DRE_kvo_SBTLwiRte_CmdTrigger_Resp,
             "RE_kvo_SBTLwiRte_CmdTrigger_Resp"),
      Always("RE_kvo_SBTLwiRte_TestEngine_10ms"),
      Always("RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task"),
      IfFlag(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint,
             "RE_SBTLwiRte_Dcm_DcmDspData_FE56_Waitpoint"),
      IfFlag(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint,
             "RE_SBTLwiRte_Dcm_DcmDspData_FE55_Waitpoint"),
      Always("kvo_SBTLwoRte_Task_10ms"),
  };
  return rows;
}

// The calls expected in activation n (from 1) with the flags as they stand.
std::vector<std::string> Expected(const std::vector<Row>& rows, unsigned n) {
  std::vector<std::string> calls;
  for (const Row& r : rows) {
    bool runs = false;
    switch (r.when) {
      case When::Always: runs = true; break;
      // Counting from 1, this gives activations 1, 3, 5 and so on; the next two cases give 1, 6,
      // 11 and 1, 11, 21.
      case When::Every20ms: runs = (n - 1) % 2 == 0; break;
      case When::Every50ms: runs = (n - 1) % 5 == 0; break;
      case When::Every100ms: runs = (n - 1) % 10 == 0; break;
      // Reads the flag without taking it. The list therefore has to be built before the body runs,
      // because the body sets the flag back to zero.
      case When::Flag: runs = *r.flag != 0; break;
    }
    if (runs) {
      calls.emplace_back(r.call);
    }
  }
  return calls;
}

// Runs a body once and returns that run's calls alone. Counters, flags and the hook are left as
// they are, so repeated calls act as consecutive activations.
std::vector<std::string> Activate(void (*entry)(void)) {
  VecuStubSpy_Clear();
  entry();
  return RecordedCalls();
}

// Compares whole names, so counting Rx_Proc_10ms does not pick up Rx_Proc_100ms.
unsigned CountOf(const std::vector<std::string>& calls, const std::string& name) {
  return static_cast<unsigned>(std::count(calls.begin(), calls.end(), name));
}

// The sub-rate counters as the program starts with them, read before any
// case runs (they are constant-initialised, so set before this is read). The
// fixture starts every case from zero instead.
struct SubRateCounters {
  // The initialiser below fills these by position and they share one type, so a changed order
  // would compile and quietly swap the counters.
  uint8 divBy2, divBy5, divBy10, bswStartDivBy10;
};
const SubRateCounters kCountersAtStart = {Rte_RECount_Os_Task_10ms_divby2_0, Rte_RECount_Os_Task_10ms_divby5_0,
                                          Rte_RECount_Os_Task_10ms_divby10_0, Rte_RECount_Cont_BswStart_10ms_divby10_0};

// Puts the global state of the task bodies into a known condition. Some tests call SetUp() again
// inside a loop to give each case the same fresh start.
class TaskBodies : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_os::Reset();
    // With the counters at zero the next activation counts as number 1 and runs every sub-rate
    // group, which is what Expected() assumes for n = 1.
    Rte_RECount_Os_Task_10ms_divby2_0 = 0;
    Rte_RECount_Os_Task_10ms_divby5_0 = 0;
    Rte_RECount_Os_Task_10ms_divby10_0 = 0;
    Rte_RECount_Cont_BswStart_10ms_divby10_0 = 0;
// RTE_ACTIVATION_FLAGS applies the macro to each flag it lists. A flag absent from that list would
// carry a set over into the next test.
#define CLEAR_FLAG(name) name = 0;
    RTE_ACTIVATION_FLAGS(CLEAR_FLAG)
#undef CLEAR_FLAG
  }
  // Also runs after a failed ASSERT has left the test early, so a hook installed by that test does
  // not outlive it.
  void TearDown() override { fake_os::Reset(); }
};

// ElementsAre checks length as well as order, so an extra call fails just like a missing or
// misplaced one.
TEST_F(TaskBodies, ShortBodiesCallTheirListsInOrder) {
  EXPECT_THAT(Activate(Os_Entry_Os_Task_2ms), ElementsAre("kvo_OsCounters_2ms", "CanTp_MainFunction",
                                                     "Xcp_EventChannel_2_ms", "Xcp_EthMainFunctionTx"));
  EXPECT_THAT(Activate(Os_Entry_Os_Task_5ms),
              ElementsAre("kvo_OsCounters_5ms", "FrIf_MainFunction_0", "FrSM_MainFunction_0", "FrNm_MainFunction_0",
                          "FrNm_MainFunctionTx_0", "FrTSyn_MainFunction", "FrNm_SyncLossProc_0", "FrTp_MainFunction",
                          "Com_MainFunctionTx", "Com_MainFunctionRx", "LinIf_MainFunction_LinIfChannel_0",
                          "Rx_Proc_5ms", "Tx_Proc_5ms"));
  EXPECT_THAT(Activate(Os_Entry_Os_Task_20ms), ElementsAre("kvo_OsCounters_20ms"));
  EXPECT_THAT(Activate(Os_Entry_Os_Task_25ms), ElementsAre("kvo_OsCounters_25ms"));
  EXPECT_THAT(Activate(Os_Entry_Os_Task_100ms), ElementsAre("kvo_OsCounters_100ms", "Xcp_EventChannel_100_ms",
                                                       "kvo_Runtime_MainFunction", "Rx_Proc_100ms", "Tx_Proc_100ms"));
  EXPECT_THAT(Activate(Os_Entry_Os_Task_1000ms), ElementsAre("kvo_OsCounters_1000ms"));
}

TEST_F(TaskBodies, InitTaskStartsTheRteThenTheRunTimeMeasurement) {
  const std::vector<std::string> calls = Activate(Os_Entry_Os_Task_Init);
  // Needed before front() and back(), which are undefined on an empty vector.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), "Rte_Start");
  EXPECT_EQ(calls.back(), "kvo_Runtime_Init");
  // Together with the check of the last entry, this shows that the measurement is not also started
  // earlier in the task. The calls between the two ends are left open.
  EXPECT_EQ(CountOf(calls, "kvo_Runtime_Init"), 1u);
}

// The first activation runs every sub-rate group; then the 20 ms groups run in
// every second, the 50 ms group in every fifth and the 100 ms group in every
// tenth activation.
TEST_F(TaskBodies, Task10msRunsItsSubRateGroupsInTheirActivations) {
  // 21 activations take the slowest group through two full periods and into its third run (1, 11,
  // 21), so a counter that wraps one step early or late is caught. The assertion stops at the
  // first wrong activation, as later ones would only repeat the error.
  for (unsigned n = 1; n <= 21; ++n) {
    ASSERT_THAT(Activate(Os_Entry_Os_Task_10ms), ElementsAreArray(Expected(Task10msRows(), n))) << "activation " << n;
  }
}

// Checks the group pattern against values written by hand, independently of the formula in
// Expected().
TEST_F(TaskBodies, Task10msGroupsOfTheFirstActivations) {
  struct Activation {
    unsigned n;
    bool group20, group50, group100;
  };
  // Activation 6 separates the groups: five steps after the first, the 50 ms group is due but the
  // 20 ms group is not. Ten steps after the first, in activation 11, all three fall together
  // again.
  const Activation table[] = {{1, true, true, true},  {2, false, false, false}, {3, true, false, false},
                              {6, false, true, false}, {11, true, true, true}};
  // All runs are made first, in sequence, because the counters move with each activation; the
  // table then picks out single runs, with activation n at index n - 1.
  std::vector<std::vector<std::string>> runs;
  for (unsigned n = 1; n <= 11; ++n) {
    runs.push_back(Activate(Os_Entry_Os_Task_10ms));
  }
  for (const Activation& a : table) {
    const auto& calls = runs[a.n - 1];
    EXPECT_EQ(CountOf(calls, "Rx_Proc_20ms") == 1, a.group20) << a.n;
    EXPECT_EQ(CountOf(calls, "Dcm_CoOpr_MainFunction") == 1, a.group20) << a.n;
    EXPECT_EQ(CountOf(calls, "Tx_Proc_50ms") == 1, a.group50) << a.n;
    EXPECT_EQ(CountOf(calls, "RE_SWC_GlobalTimeSync") == 1, a.group100) << a.n;
    // The plain 10 ms call has to be there in every activation, whatever the groups do.
    EXPECT_EQ(CountOf(calls, "Rx_Proc_10ms"), 1u) << a.n;
  }
}

// The passes of the first 100 ms from the counters the program starts with:
// the 10 ms tasks are activated at 0, 10, ..., 100 ms; the 20 ms group runs at
// 0, 20, 40, ..., so at 0 and 100 ms in the same pass as the 50 and 100 ms
// groups, and the 100 ms groups of both tasks run at 0 and 100 ms.
TEST_F(TaskBodies, FromTheStartTheSubRateGroupsRunInTheirPassesTogether) {
  // Replaces the zeros from SetUp() with the captured start values. Otherwise the test would say
  // nothing about the phase in which the program really begins.
  Rte_RECount_Os_Task_10ms_divby2_0 = kCountersAtStart.divBy2;
  Rte_RECount_Os_Task_10ms_divby5_0 = kCountersAtStart.divBy5;
  Rte_RECount_Os_Task_10ms_divby10_0 = kCountersAtStart.divBy10;
  Rte_RECount_Cont_BswStart_10ms_divby10_0 = kCountersAtStart.bswStartDivBy10;
  // Time ms belongs to activation ms / 10 + 1, so the loop makes eleven passes and ends on the
  // second run of the 100 ms groups.
  for (unsigned ms = 0; ms <= 100; ms += 10) {
    // Each task is activated once per pass. Activate() clears the log in between, so the two lists
    // stay separate.
    const auto task10ms = Activate(Os_Entry_Os_Task_10ms);
    const auto bswStart = Activate(Os_Entry_Cont_BswStart_10ms);
    const bool group20 = ms % 20 == 0, group50 = ms % 50 == 0, group100 = ms % 100 == 0;
    for (const char* call : {"ComM_MainFunction_ComMChannel_FR", "ComM_MainFunction_ComMChannel_LIN0",
                             "Dcm_CoOpr_MainFunction", "Rx_Proc_20ms", "Tx_Proc_20ms"}) {
      EXPECT_EQ(CountOf(task10ms, call), group20 ? 1u : 0u) << call << " at " << ms << " ms";
    }
    EXPECT_EQ(CountOf(task10ms, "Rx_Proc_50ms"), group50 ? 1u : 0u) << ms << " ms";
    EXPECT_EQ(CountOf(task10ms, "Tx_Proc_50ms"), group50 ? 1u : 0u) << ms << " ms";
    EXPECT_EQ(CountOf(task10ms, "RE_SWC_GlobalTimeSync"), group100 ? 1u : 0u) << ms << " ms";
    EXPECT_EQ(CountOf(bswStart, "Com_MainFunctionRouteSignals"), group100 ? 1u : 0u) << ms << " ms";
  }
}

TEST_F(TaskBodies, BswStartRoutesSignalsInItsFirstActivationAndEveryTenth) {
  for (unsigned n = 1; n <= 21; ++n) {
    const auto calls = Activate(Os_Entry_Cont_BswStart_10ms);
    // No flag is set here, so the expected list holds the three unconditional calls, plus the
    // routing call when it is due.
    ASSERT_THAT(calls, ElementsAreArray(Expected(BswStartRows(), n))) << "activation " << n;
    // Names the three activations outright, so that an error in the table or in Expected() cannot
    // hide a wrong rate.
    EXPECT_EQ(CountOf(calls, "Com_MainFunctionRouteSignals"), (n == 1 || n == 11 || n == 21) ? 1u : 0u);
  }
}

TEST_F(TaskBodies, SbtlTaskCallsItsList) {
  // With all flags clear, three calls remain. The activation number does not matter, since this
  // table has no sub-rate rows.
  EXPECT_THAT(Activate(Os_Entry_Cont_SBTLwiRte_10ms), ElementsAreArray(Expected(SbtlRows(), 1)));
}

// Three sets of a flag between two activations give one call in the next
// activation and none in the one after; the full list is kept around it.
TEST_F(TaskBodies, EachActivationFlagGivesOneCallPerRunOfItsTask) {
  struct Body {
    void (*entry)(void);
    const std::vector<Row>& rows;
  };
  const Body bodies[] = {{Os_Entry_Os_Task_10ms, Task10msRows()},
                         {Os_Entry_Cont_BswStart_10ms, BswStartRows()},
                         {Os_Entry_Cont_SBTLwiRte_10ms, SbtlRows()}};
  unsigned flags = 0;
  for (const Body& body : bodies) {
    for (const Row& row : body.rows) {
      if (row.when != When::Flag) {
        continue;
      }
      ++flags;
      // Starts over for each flag: just this one is set, and the counters are back at activation
      // 1, in line with the Expected() call below.
      SetUp();
      *row.flag = 1;
      *row.flag = 1;
      *row.flag = 1;
      // Has to come before the activation, which takes the flag; built afterwards, the list would
      // lack the very call under test.
      const std::vector<std::string> expected = Expected(body.rows, 1);
      // Guards the table: a runnable listed twice, or a row that does not react to its flag, would
      // make the comparison below meaningless.
      EXPECT_EQ(CountOf(expected, row.call), 1u);
      EXPECT_THAT(Activate(body.entry), ElementsAreArray(expected)) << row.call;
      // The flag marks that a run is due and does not count the sets, so one activation brings it
      // back to zero.
      EXPECT_EQ(*row.flag, 0u);
      EXPECT_EQ(CountOf(Activate(body.entry), row.call), 0u) << row.call;
    }
  }
  // 6 flags in the 10 ms table, 18 in the BswStart table and 4 in the last one. The total notices
  // a flag row that is dropped or turned into an unconditional one.
  EXPECT_EQ(flags, 28u);
}

// Sets made while the body runs, as a preempting task or interrupt would:
// before the flag's test it counts in this activation; once the flag has been
// taken (here: while its runnable runs) it is kept for the next activation.
TEST_F(TaskBodies, AFlagSetWhileTheBodyRunsIsNotLost) {
  // The hook is called with each name as it is logged, which puts the sets below at an exact point
  // inside the running body.
  VecuStubSpy_SetHook([](const char* name) {
    const std::string call = name;
    // Dlt_MainFunction comes before this flag's test in the body, so the set is still seen in the
    // same activation.
    if (call == "Dlt_MainFunction") {
      Rte_ActCount_SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2 = 1;
    }
    // The body must clear the flag before it calls the runnable. Cleared afterwards, this set
    // would be wiped out and the request lost.
    if (call == "RE_SWC_End2End_Prof2") {
      Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth = 1;
    }
  });
  Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth = 1;
  const auto first = Activate(Os_Entry_Os_Task_10ms);
  EXPECT_EQ(CountOf(first, "RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf"), 1u);
  EXPECT_EQ(CountOf(first, "RE_SWC_End2End_Prof2"), 1u);
  // Still set after the activation: this is the set made by the hook, as the first one has been
  // taken.
  EXPECT_EQ(Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth, 1u);

  // Without this, the runnable would set its own flag again during the second activation.
  VecuStubSpy_SetHook(nullptr);
  const auto second = Activate(Os_Entry_Os_Task_10ms);
  EXPECT_EQ(CountOf(second, "RE_SWC_End2End_Prof2"), 1u);
  // The set made during the first activation was used up there, so it must not give a second call.
  EXPECT_EQ(CountOf(second, "RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf"), 0u);
}

// --- Mode-switch tasks ----------------------------------------------------

struct MsePort {
  // The committed mode; it holds the idle value while a switch is under way.
  uint8* current;
  // The requested mode, or the idle value when nothing is pending.
  uint8* next;
  // Lies outside the modes 0 and 1 used here: 3 for ports 10 to 13 and 2 for the others.
  uint8 idle;
  // The mode whose entry calls the runnable.
  uint8 trigger;
  const char* runnable;
};

// Supplies the first three fields of a row: PORT(10, 3) gives &Rte_ModeCurrent_10,
// &Rte_ModeNext_10, 3.
#define PORT(n, idle) &Rte_ModeCurrent_##n, &Rte_ModeNext_##n, idle
// The rows stand in the order in which the task runs the runnables, which is not the order of the
// port numbers. Tests below pick rows by index (1 is port 11, 10 is port 64, 14 is port 60), so a
// row inserted before them shifts those picks.
const MsePort kMsePorts[] = {
    {PORT(10, 3), 0, "RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION"},
    {PORT(11, 3), 1, "RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION"},
    {PORT(13, 3), 1, "RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION"},
    {PORT(12, 3), 0, "RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_FULL_COMMUNICATION"},
    {PORT(51, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(61, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(57, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(59, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(54, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(55, 2), 1, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(64, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Eth0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(73, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Lin0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(66, 2), 0, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Flexray_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED"},
    {PORT(50, 2), 1,
     "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(60, 2), 1, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(56, 2), 1,
     "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(58, 2), 1,
     "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(63, 2), 1, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Eth0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(72, 2), 1, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Lin0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
    {PORT(65, 2), 1, "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Flexray_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"},
};
#undef PORT

// What a queued switch leaves behind before its task runs.
void RequestSwitch(const MsePort& p, uint8 mode) {
  *p.next = mode;
  *p.current = p.idle;
}

class ModeSwitchTasks : public TaskBodies {
 protected:
  // Leaves every port settled in mode 1 with nothing pending, so a test sees only the switches it
  // requests itself.
  void SetUp() override {
    TaskBodies::SetUp();
    for (const MsePort& p : kMsePorts) {
      *p.current = 1;
      *p.next = p.idle;
    }
    // Port 62 is handled by the other mode-switch task and is not in the table; its idle value is
    // 2.
    Rte_ModeCurrent_62 = 0;
    Rte_ModeNext_62 = 2;
  }
};

// One short critical section. The task takes one for the snapshot of the pending modes and one
// more for each port it commits.
const std::vector<std::string> kLock = {"Os_SuspendOSInterrupts", "Os_ResumeOSInterrupts"};

// Joins the parts in order, so an expected log reads as its phases: snapshot, runnables, commits.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

// A switch into the port's triggering mode runs its on-entry runnable between
// the snapshot and the commit; a switch into the other mode only commits.
TEST_F(ModeSwitchTasks, EachPortRunsItsRunnableOnlyOnEntryToItsMode) {
  for (const MsePort& p : kMsePorts) {
    for (uint8 mode : {uint8{0}, uint8{1}}) {
      // Clears what the previous case committed, so exactly one port is pending in each
      // activation.
      SetUp();
      RequestSwitch(p, mode);
      const auto calls = Activate(Os_Entry_Cont_SBTLwiRte_MSE);
      if (mode == p.trigger) {
        // The runnable stands between the two pairs, so it runs with interrupts enabled.
        EXPECT_EQ(calls, Concat({kLock, {p.runnable}, kLock})) << p.runnable << " mode " << int{mode};
      } else {
        EXPECT_EQ(calls, Concat({kLock, kLock})) << p.runnable << " mode " << int{mode};
      }
      EXPECT_EQ(*p.current, mode);
      // Going back to idle is what marks the switch as done; otherwise the next activation would
      // handle it again.
      EXPECT_EQ(*p.next, p.idle);
    }
  }
}

TEST_F(ModeSwitchTasks, SeveralPendingPortsRunInTableOrderAndCommitOneLockEach) {
  // The requests are made out of table order on purpose, so that the order of the runnables has to
  // come from the task.
  RequestSwitch(kMsePorts[14], 1);  // port 60 DIS
  RequestSwitch(kMsePorts[1], 1);   // port 11 NO
  RequestSwitch(kMsePorts[10], 1);  // port 64 EN into deactivated: no runnable
  // Four lock pairs: one for the snapshot and three for the commits. Port 64 is committed although
  // it has no runnable to run, and both runnables finish before the first commit.
  EXPECT_EQ(Activate(Os_Entry_Cont_SBTLwiRte_MSE),
            Concat({kLock, {kMsePorts[1].runnable, kMsePorts[14].runnable}, kLock, kLock, kLock}));
  for (int i : {1, 10, 14}) {
    EXPECT_EQ(*kMsePorts[i].current, 1u);
    EXPECT_EQ(*kMsePorts[i].next, kMsePorts[i].idle);
  }
  // Nothing pending: the snapshot only.
  EXPECT_EQ(Activate(Os_Entry_Cont_SBTLwiRte_MSE), kLock);
}

// A switch requested after the snapshot (here by the on-entry runnable of
// another port) stays pending and is handled by the next activation.
TEST_F(ModeSwitchTasks, ASwitchRequestedAfterTheSnapshotWaitsForTheNextActivation) {
  // Static, so that the lambda below can use both references without capturing anything.
  static const MsePort& requester = kMsePorts[1];  // port 11
  static const MsePort& late = kMsePorts[10];      // port 64
  VecuStubSpy_SetHook([](const char* name) {
    if (std::string(name) == requester.runnable) {
      RequestSwitch(late, 0);
    }
  });
  RequestSwitch(requester, 1);
  // The commit phase must work from the snapshot. If it read the pending modes afresh, it would
  // commit this port without ever running its runnable.
  EXPECT_EQ(CountOf(Activate(Os_Entry_Cont_SBTLwiRte_MSE), late.runnable), 0u);
  EXPECT_EQ(*late.current, late.idle);
  EXPECT_EQ(*late.next, 0u);

  VecuStubSpy_SetHook(nullptr);
  // The requester was committed in the first activation, so only the late port is left: one
  // runnable and one commit.
  EXPECT_EQ(Activate(Os_Entry_Cont_SBTLwiRte_MSE), Concat({kLock, {late.runnable}, kLock}));
  EXPECT_EQ(*late.current, 0u);
  EXPECT_EQ(*late.next, late.idle);
}

// Covers the second mode-switch task, which serves port 62 alone and picks one of two calls by the
// new mode.
TEST_F(ModeSwitchTasks, ActivationLineTaskSwitchesDoIPAndCommits) {
  struct Case {
    uint8 pending;
    std::vector<std::string> calls;
    uint8 current;
  };
  const Case cases[] = {
      {1, Concat({kLock, {"DoIP_ActivationLineSwitchActive"}, kLock}), 1},
      {0, Concat({kLock, {"DoIP_ActivationLineSwitchInactive"}, kLock}), 0},
      {7, Concat({kLock, kLock}), 7},  // neither switch, committed all the same
      {2, kLock, 5},                   // nothing pending
  };
  for (const Case& c : cases) {
    SetUp();
    // 5 is none of the pending values in the table, so a commit can be told from a port left
    // alone: the last case has to keep it.
    Rte_ModeCurrent_62 = 5;
    Rte_ModeNext_62 = c.pending;
    EXPECT_EQ(Activate(Os_Entry_Os_Task_MSE), c.calls) << int{c.pending};
    EXPECT_EQ(Rte_ModeCurrent_62, c.current);
    // Holds in all four cases: a commit sets the port back to idle, and with nothing pending it
    // was idle from the start.
    EXPECT_EQ(Rte_ModeNext_62, 2u);
  }
}

}  // namespace
