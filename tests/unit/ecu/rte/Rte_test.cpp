// Life cycle, mode management, Com callbacks and port reads of the RTE, with
// recording fakes of the OS and Com and the mode manager's spy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Com.h"
#include "ComMatrix.h"
#include "Os.h"
#include "Rte.h"
#include "Rte_Cbk.h"
#include "Rte_Data.h"
#include "Rte_Main.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "Rte_TestFakes.h"
#include "vecu_Stub.h"

namespace rte_test {
// ResetFakes leaves the two depths alone. They rise on suspend and fall on resume, so an
// unbalanced lock stays visible to RteTest::TearDown and carries over into the next test.
int g_allLockDepth = 0;
int g_osLockDepth = 0;
int g_allLockCount = 0;
int g_osLockCount = 0;
std::function<void()> g_onResumeAll;
std::function<void()> g_onResumeOs;
std::vector<TaskType> g_activated;
StatusType g_activateResult = E_OK;
int g_resourceGets = 0;
int g_resourceReleases = 0;
uint8 g_comResult = E_OK;
std::uint64_t g_comValue = 0;
std::vector<RxCall> g_rxCalls;

// The size decides how many bytes Com_ReceiveShadowSignal writes into the RTE's buffer. An unknown
// id fails the test without ending it and gives 0, so the copy that follows writes nothing.
std::size_t RxGroupSignalSize(int id) {
  for (const auto& s : com_matrix::kRxGroupSignals) {
    if (s.id == id) return ComTypeSize(s.fields, s.bitSize);
  }
  ADD_FAILURE() << "no received group signal " << id;
  return 0u;
}

// Covers only the records shared through the header. The schedule table records, the stub spy and
// the RTE's own variables are reset by RteTest::SetUp, so a test that calls this in the middle of
// a loop keeps those.
void ResetFakes() {
  g_allLockCount = 0;
  g_osLockCount = 0;
  g_onResumeAll = nullptr;
  g_onResumeOs = nullptr;
  g_activated.clear();
  g_activateResult = E_OK;
  g_resourceGets = 0;
  g_resourceReleases = 0;
  g_comResult = E_OK;
  g_comValue = 0;
  g_rxCalls.clear();
}
}  // namespace rte_test
using namespace rte_test;

namespace {
// Records of the schedule table and counter fakes, used in this source alone; RteTest::SetUp
// resets them, ResetFakes does not.
std::vector<TickType> g_startOffsets;
int g_increments = 0;
StatusType g_startResult = E_OK;
StatusType g_stopResult = E_OK;

// Counterpart of RxGroupSignalSize for signals outside a group: another table, with the type in
// the field general instead of fields. An unknown id again gives a failure and size 0.
std::size_t RxSignalSize(int id) {
  for (const auto& s : com_matrix::kRxSignals) {
    if (s.id == id) return ComTypeSize(s.general, s.bitSize);
  }
  ADD_FAILURE() << "no received signal " << id;
  return 0u;
}

// Writes the low `size` bytes of a value, as Com writes a signal of that size.
void Deliver(void* to, std::uint64_t value, std::size_t size) { std::memcpy(to, &value, size); }
}  // namespace

extern "C" {
// The objects are left zero because the fakes below never look inside a task, counter, table or
// resource; they only record or compare the handle they are given.
const Os_TaskType Os_const_tasks0[OS_NUM_TASKS] = {};
const Os_CounterType Os_const_counters[2] = {};
const Os_ScheduleTableType Os_const_scheduletables[1] = {};
const Os_ResourceType Os_const_resources[1] = {};

void Os_SuspendOSInterrupts(void) {
  ++g_osLockDepth;
  ++g_osLockCount;
}
void Os_ResumeOSInterrupts(void) {
  // Calling an empty std::function throws, so the hook is tested first. It runs before the depth
  // falls, which lets a test sample what the RTE has done by the end of the locked section.
  if (g_onResumeOs) g_onResumeOs();
  --g_osLockDepth;
}
void Os_SuspendAllInterrupts(void) {
  ++g_allLockDepth;
  ++g_allLockCount;
}
void Os_ResumeAllInterrupts(void) {
  if (g_onResumeAll) g_onResumeAll();
  --g_allLockDepth;
}
// Records the attempt before answering, so g_activated also holds activations that
// g_activateResult refuses.
StatusType Os_ActivateTask(TaskType task) {
  g_activated.push_back(task);
  return g_activateResult;
}
// Getting and releasing succeed each time; the tests look at the number of calls and, through this
// check, at the resource the RTE names.
StatusType Os_GetResource(ResourceType resource) {
  EXPECT_EQ(resource, RTE_RESOURCE);
  ++g_resourceGets;
  return E_OK;
}
StatusType Os_ReleaseResource(ResourceType resource) {
  EXPECT_EQ(resource, RTE_RESOURCE);
  ++g_resourceReleases;
  return E_OK;
}
// The offset is recorded even when the start is refused. The table handle is ignored.
StatusType Os_StartScheduleTableRel(ScheduleTableType, TickType offset) {
  g_startOffsets.push_back(offset);
  return g_startResult;
}
StatusType Os_StopScheduleTable(ScheduleTableType) { return g_stopResult; }
StatusType Os_IncrementCounter(CounterType counter) {
  // Increments of another counter are answered with E_OK but not counted, so g_increments also
  // shows that the right counter was advanced.
  if (counter == Rte_TickCounter) ++g_increments;
  return E_OK;
}
uint8 Com_ReceiveSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  g_rxCalls.push_back({RxCall::Signal, SignalId});
  // The value is written even when g_comResult reports a failure. That lets a test tell whether
  // the RTE discards what a failed read delivered.
  Deliver(SignalDataPtr, g_comValue, RxSignalSize(SignalId));
  return g_comResult;
}
// Delivers no data itself; the values of a group arrive through the Com_ReceiveShadowSignal calls
// for its members.
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  g_rxCalls.push_back({RxCall::Group, SignalGroupId});
  return g_comResult;
}
void Com_ReceiveShadowSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  g_rxCalls.push_back({RxCall::Shadow, SignalId});
  // Adding the id gives the members of a group different values, so a swapped member shows up.
  // With g_comValue 7, signal 137 delivers 144 and signal 131 delivers 138.
  Deliver(SignalDataPtr, g_comValue + SignalId, RxGroupSignalSize(SignalId));
}
}

namespace {

// Puts the RTE's global state back to a known start before each test and checks afterwards that
// each lock was released. The mode-switch tasks do not run here: a test that queues a switch plays
// their part by calling CommitMse or CommitDoIP. Activation counters, received values and their
// status bytes are not reset, so a test that depends on them sets them itself.
class RteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    g_startOffsets.clear();
    g_increments = 0;
    g_startResult = E_OK;
    g_stopResult = E_OK;
    VecuStubSpy_Clear();
    // The Com callbacks ignore receptions while this is FALSE, so a test that needs them sets it
    // to TRUE first.
    Rte_Initialized = FALSE;
    // The mode ports as the process starts them: committed in mode 1 (the
    // activation line in mode 0), nothing pending.
#define START_MODE(port, transition) \
  Rte_ModeCurrent_##port = 1;        \
  Rte_ModeNext_##port = (transition);
    // Expands START_MODE once for each port in the RTE's list. A next mode equal to the port's
    // transition value means that no switch is pending.
    RTE_MSE_QUEUED_MODE_PORTS(START_MODE)
#undef START_MODE
    Rte_ModeCurrent_62 = 0;
    // Port 62 is set by hand because its start mode is 0, not the 1 that the macro gives.
    Rte_ModeNext_62 = RTE_TRANSITION_DoIPActivationLine;
  }
  void TearDown() override {
    // A depth above 0 means a lock was taken and not released, a negative one that it was released
    // too often.
    EXPECT_EQ(g_allLockDepth, 0);
    EXPECT_EQ(g_osLockDepth, 0);
  }
  // Commits the pending switches as the mode-switch task does.
  static void CommitMse() {
// A port is pending while its next mode differs from its transition value. After a switch of port
// 10 to mode 0, current is 3 and next is 0; the commit makes current 0 and next 3, and the port
// accepts a switch again.
#define COMMIT(port, transition)                      \
  if (Rte_ModeNext_##port != (transition)) {          \
    Rte_ModeCurrent_##port = Rte_ModeNext_##port;     \
    Rte_ModeNext_##port = (transition);               \
  }
    RTE_MSE_QUEUED_MODE_PORTS(COMMIT)
#undef COMMIT
  }
  // Port 62 has a commit of its own because its switch activates Os_Task_MSE, not
  // Cont_SBTLwiRte_MSE. Its transition value is 2.
  static void CommitDoIP() {
    if (Rte_ModeNext_62 != 2) {
      Rte_ModeCurrent_62 = Rte_ModeNext_62;
      Rte_ModeNext_62 = 2;
    }
  }
};

TEST_F(RteTest, StartQueuesInitialModesAndStartsTheTable) {
  EXPECT_EQ(Rte_Start(), RTE_E_OK);
  EXPECT_EQ(Rte_Initialized, TRUE);
  EXPECT_EQ(g_startOffsets, (std::vector<TickType>{1}));
  // Each of the two tasks is activated once and in this order, however many ports were queued for
  // it.
  EXPECT_EQ(g_activated, (std::vector<TaskType>{Cont_SBTLwiRte_MSE, Os_Task_MSE}));
  // The BswM notifications are expected straight from Rte_Start, before a commit has run, and in
  // this order.
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{
                "BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED",
                "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED",
                "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_SD_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED"}));
  // Queued: current at the transition value until the task commits.
  EXPECT_EQ(Rte_ModeCurrent_11, 3);
  // The requested mode waits here until the commit, while the current mode reads as the transition
  // value 3.
  EXPECT_EQ(Rte_ModeNext_11, 1);
  EXPECT_EQ(Rte_ModeCurrent_10, 1);  // starts committed
  EXPECT_EQ(Rte_ModeCurrent_62, 2);
  EXPECT_EQ(Rte_ModeNext_62, 0);
  CommitMse();
  CommitDoIP();
  EXPECT_EQ(Rte_ModeCurrent_11, 1);
  EXPECT_EQ(Rte_ModeCurrent_65, 1);
  EXPECT_EQ(Rte_ModeNext_65, 2);
  EXPECT_EQ(Rte_ModeCurrent_62, 0);

  // A second start: the OS refuses the running table.
  g_startResult = E_OS_STATE;
  // The refusal E_OS_STATE comes back as RTE_E_LIMIT, yet the RTE stays initialized, so its
  // callbacks go on working.
  EXPECT_EQ(Rte_Start(), RTE_E_LIMIT);
  EXPECT_EQ(Rte_Initialized, TRUE);
  CommitMse();
  CommitDoIP();
}

TEST_F(RteTest, StopClearsTheFlagWhateverTheOsSays) {
  Rte_Initialized = TRUE;
  EXPECT_EQ(Rte_Stop(), RTE_E_OK);
  EXPECT_EQ(Rte_Initialized, FALSE);
  g_stopResult = E_OS_NOFUNC;
  // The first stop cleared the flag. It has to be set again, or the last check would hold without
  // Rte_Stop doing anything.
  Rte_Initialized = TRUE;
  EXPECT_EQ(Rte_Stop(), RTE_E_LIMIT);
  EXPECT_EQ(Rte_Initialized, FALSE);
}

TEST_F(RteTest, TimerStimulationAdvancesTheCounterEveryTick) {
  // Five calls must give five increments: the counter advances on each call, without a divider.
  for (int i = 0; i < 5; ++i) Rte_TimerStimulation();
  EXPECT_EQ(g_increments, 5);
}

// Follows one port through a switch, a refused second switch and the commit, and then tries the
// one value that cannot be queued.
TEST_F(RteTest, QueuedSwitchAllowsOnePendingSwitch) {
  auto sw = Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION_currentMode;
  EXPECT_EQ(sw(0), RTE_E_OK);
  EXPECT_EQ(Rte_ModeCurrent_10, 3);
  EXPECT_EQ(Rte_ModeNext_10, 0);
  // Mode 0 is still pending, so this request is dropped: the next mode stays 0, and the single
  // entry in g_activated shows that the refusal activates nothing.
  EXPECT_EQ(sw(1), RTE_E_LIMIT);
  EXPECT_EQ(Rte_ModeNext_10, 0);
  EXPECT_EQ(g_activated, (std::vector<TaskType>{Cont_SBTLwiRte_MSE}));
  CommitMse();
  EXPECT_EQ(Rte_ModeCurrent_10, 0);

  // The transition value itself would never be committed: refused.
  g_activated.clear();
  // Nothing is pending any more, so this refusal is due to the value alone: 3 as next mode is how
  // port 10 says that it is idle.
  EXPECT_EQ(sw(3), RTE_E_LIMIT);
  EXPECT_EQ(Rte_ModeCurrent_10, 0);
  EXPECT_EQ(Rte_ModeNext_10, 3);
  EXPECT_TRUE(g_activated.empty());
  auto line = Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus;
  // The same rule with another number: the activation line's transition value is 2, so 2 is
  // refused and 1 is accepted.
  EXPECT_EQ(line(2), RTE_E_LIMIT);
  EXPECT_EQ(line(1), RTE_E_OK);
  EXPECT_EQ(g_activated, (std::vector<TaskType>{Os_Task_MSE}));
  CommitDoIP();
  EXPECT_EQ(Rte_ModeCurrent_62, 1);
}

// An immediate switch stores its mode and notifies inside the call; neither a task nor a commit is
// involved.
TEST_F(RteTest, ImmediateSwitchNotifiesOnlyItsMode) {
  auto en = Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status;
  EXPECT_EQ(en(1), RTE_E_OK);
  // Mode 1 has no notification on this port. The spy therefore needs no clearing before the next
  // switch, and the single entry expected below belongs to mode 0, which is the activated state
  // here.
  EXPECT_TRUE(Recorded().empty());
  EXPECT_EQ(Rte_ModeCurrent_53, 1);
  EXPECT_EQ(en(0), RTE_E_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{
                            "BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPDU_ACTIVATED"}));
  // The mode manager's read port already sees the new mode, without a commit in between.
  EXPECT_EQ(Rte_Mode_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPduActivation_Status(), 0);
}

TEST_F(RteTest, PlainSwitchesAndFixedReads) {
  // Reads the port's start value, so it has to come before the switch below. The switch then shows
  // in the next read at once, since this port is not queued.
  EXPECT_EQ(SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_CAN1(), 11);
  EXPECT_EQ(SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1(2), RTE_E_OK);
  EXPECT_EQ(SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_CAN1(), 2);
  EXPECT_EQ(Rte_ModeCurrent_48, 7);
  EXPECT_EQ(Rte_ModeCurrent_71, 8);
  EXPECT_EQ(Rte_Mode_EcuM_currentMode_EcuM_Mode(), 3);
  EXPECT_EQ(Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(), RTE_E_UNCONNECTED);
}

// Walks the status byte of received data through reception, invalidation, timeout, failed read and
// stopped RTE. A read returns that byte as its result and delivers the last stored value beside
// it.
TEST_F(RteTest, ComCallbacksKeepStatusBytes) {
  uint8 group[8] = {};
  // Refers to the first element of the buffer, so it follows each call of read().
  const uint8& value = group[0];
  auto read = [&] { return Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_0_CanData(group); };
  g_comValue = 5;
  Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0();  // RTE stopped: ignored
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(value, 0);

  Rte_Initialized = TRUE;
  Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0();
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(value, 5 + 71);  // first group signal 71
  Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0();
  // The timeout sets 64 in the status and keeps the last value received, 76. The next reception
  // brings the status back to 0.
  EXPECT_EQ(read(), 64);
  EXPECT_EQ(value, 5 + 71);
  Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0();
  EXPECT_EQ(read(), 0);

  // Invalidation, then a timeout: 1, then 65; a valid value clears both.
  SBTLwiRte_Can_Client_Inv_Sig_au32_size_32 sig{};
  auto readSig = [&] { return Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Invalidate_Sig_0_CanData(&sig); };
  g_comValue = 9;
  Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0();
  // An invalidation still stores the delivered value and marks it with 1. The timeout adds 64 to
  // that mark, which gives 65.
  EXPECT_EQ(readSig(), 1);
  EXPECT_EQ(sig.Element_0, 9u);
  Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0();
  EXPECT_EQ(readSig(), 65);
  g_comValue = 10;
  Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0();
  EXPECT_EQ(readSig(), 0);
  EXPECT_EQ(sig.Element_0, 10u);

  // A failed Com read leaves value and status.
  Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Sig_0();
  g_comResult = E_NOT_OK;
  g_comValue = 77;
  Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Sig_0();
  EXPECT_EQ(Rte_Rx_000022_CanData_status, 64);
  // The fake did deliver 77 together with E_NOT_OK, so this shows that the RTE did not take it
  // over.
  EXPECT_NE(Rte_Rx_000022_CanData, 77);

  // After Rte_Stop the callbacks no longer act.
  Rte_Initialized = FALSE;
  g_comResult = E_OK;
  Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0();
  // Had the timeout been handled, this would be 64; the 0 is left from the last reception above.
  EXPECT_EQ(read(), 0);
  // SetUp does not reset this status byte, so the 64 from the timeout is removed by hand.
  Rte_Rx_000022_CanData_status = 0;
}

TEST_F(RteTest, CanReadTakesItsStatusInsideTheLock) {
  Rte_Rx_000003_CanData_status = 0;
  // A timeout callback that preempts right at the end of the locked copy.
  g_onResumeAll = [] { Rte_Rx_000003_CanData_status = 64; };
  uint32 data[2];
  EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_1_CanData(data), 0)
      << "status and value belong to the same copy";
  g_onResumeAll = nullptr;
  Rte_Rx_000003_CanData_status = 0;
}

TEST_F(RteTest, ProtectedRecordIsCopiedUnderTheAllInterruptsLock) {
  Rte_Initialized = TRUE;
  Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth = 0;
  int lockedStores = 0;
  // Counts a release only if the last member already holds its new value, 7 + 137 = 144. The
  // record must therefore be complete before the lock opens, and the expected 1 also rules out a
  // second release after the store.
  g_onResumeAll = [&] { lockedStores += (Rte_Rx_000041_IC_Pilot_UC4_Prof2.SQC_IC_Pilot_UC4_Prof2 == 7 + 137); };
  g_comValue = 7;
  Rte_COMCbk_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba();
  EXPECT_EQ(lockedStores, 1);
  EXPECT_EQ(Rte_Rx_000041_IC_Pilot_UC4_Prof2.CRC_IC_Pilot_UC4_Prof2, 7 + 131);
  EXPECT_EQ(Rte_Rx_000041_IC_Pilot_UC4_Prof2.Generic_Signal24_Rsrvd, 7u + 135u);
  // The reception also marks the receiving runnable as activated; the counter was zeroed above
  // because it outlives the tests.
  EXPECT_EQ(Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth, 1);

  REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl out{};
  int lockedReads = 0;
  // Replaces the hook of the store, so that from here on only the locks of the read are counted.
  // One read must take the lock exactly once.
  g_onResumeAll = [&] { ++lockedReads; };
  EXPECT_EQ(Rte_Read_SWC_End2End_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2(&out), RTE_E_OK);
  EXPECT_EQ(lockedReads, 1);
  EXPECT_EQ(out.SQC_IC_Pilot_UC4_Prof2, 7 + 137);
  // The hook refers to a local variable and must be gone before the test returns, or a later
  // release of the lock would write to dead stack memory.
  g_onResumeAll = nullptr;
}

TEST_F(RteTest, IntraEcuWritesStoreThenTriggerTheReceiver) {
  Rte_ActCount_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req = 0;
  const uint8 req[16] = {3, 1, 2};
  EXPECT_EQ(Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(req), RTE_E_OK);
  EXPECT_EQ(Rte_ActCount_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req, 1);
  uint8 got[16] = {};
  EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(got), RTE_E_OK);
  // Compares all 16 bytes, including the zeros after the three set values, so a copy that is too
  // short or shifted fails.
  EXPECT_EQ(std::memcmp(got, req, 16), 0);

  const uint8 first[16] = {1}, second[16] = {2};
  Rte_Write_kvo_SBTLwiRte_Can_Client_PP_Can_Client_Resp_User_Resp(first);
  Rte_Write_kvo_SBTLwiRte_NvM_Client_PP_NvM_Client_Resp_User_Resp(second);
  // Two senders write to the same receiver without a queue, so the later write replaces the
  // earlier one and 2 is read.
  Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(got);
  EXPECT_EQ(got[0], 2);

  Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed = 0;
  Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Can_CommunicationAllowed_AllowCommunication(1);
  uint8 allowed = 0;
  Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed_AllowCommunication(&allowed);
  EXPECT_EQ(allowed, 1);
  EXPECT_EQ(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed, 1);
}

// A write to a full queue is refused, and the loss is reported once, by the next read, which still
// delivers its element.
TEST_F(RteTest, QueueOfTwoWrittenThreeTimes) {
  uint8 storage[2 * sizeof(uint16)];
  Rte_QDynType dyn{storage, storage, 0, 0};
  // The storage holds two elements of two bytes; the end pointer stands one past the last byte.
  // TRUE makes the queue copy each element.
  const Rte_QCmnType q{&dyn, TRUE, 2, sizeof(uint16), storage, storage + sizeof(storage), RTE_DRA};
  const uint16 values[] = {11, 22, 33};
  EXPECT_EQ(Rte_WriteQueue(&q, &values[0]), RTE_E_OK);
  EXPECT_EQ(Rte_WriteQueue(&q, &values[1]), RTE_E_OK);
  EXPECT_EQ(Rte_WriteQueue(&q, &values[2]), RTE_E_LIMIT);
  uint16 out = 0;
  // RTE_E_LOST_DATA comes with valid data: 11 is the oldest element, and 33 is the lost one. This
  // read uses up the mark, so the next one returns RTE_E_OK.
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_LOST_DATA);
  EXPECT_EQ(out, 11);
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_OK);
  EXPECT_EQ(out, 22);
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_NO_DATA);
}

TEST_F(RteTest, ActivateReSetsTheFlag) {
  Rte_ActCount_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6 = 0;
  EXPECT_EQ(Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6), RTE_E_OK);
  EXPECT_EQ(Rte_ActCount_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6, 1);
  // With neither a task nor a flag there is nothing to activate, and that counts as success.
  const Rte_REContainerType empty{nullptr, nullptr};
  EXPECT_EQ(Rte_ActivateRE(&empty), RTE_E_OK);
}

// The lock of a queue follows its notification kind; the RTE resource nests.
TEST_F(RteTest, QueueWriteLocksByItsNotificationKind) {
  // Shared by all cases, so the loop zeroes it before each write.
  Rte_REActCounterType flag = 0;
  const Rte_REContainerType flagOnly{nullptr, &flag};
  const Rte_REContainerType withTask{Os_Task_10ms, &flag};
  uint16 counter = 0, pending = 0;
  struct Case {
    const char* name;
    Rte_NotificationType kind;
    const Rte_REContainerType* re;  // RTE_ARE
    TaskType task;                  // RTE_TASK, RTE_MSI
    // True if the write is guarded by the RTE resource, false if by the OS-interrupt lock.
    bool resource;
  };
  // The resource guards the kinds WOWP, TASK and EV, and also ARE and MSI when they name a task.
  // DRA, the two cases without a task and an unknown kind use the OS-interrupt lock.
  const Case cases[] = {
      {"DRA", RTE_DRA, nullptr, nullptr, false},
      {"WOWP", RTE_WOWP, nullptr, nullptr, true},
      {"TASK", RTE_TASK, nullptr, Os_Task_10ms, true},
      {"ARE without task", RTE_ARE, &flagOnly, nullptr, false},
      {"ARE with task", RTE_ARE, &withTask, nullptr, true},
      {"EV", RTE_EV, nullptr, nullptr, true},
      {"MSI without task", RTE_MSI, nullptr, nullptr, false},
      {"MSI with task", RTE_MSI, nullptr, Os_Task_10ms, true},
      {"beyond the kinds", 9u, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    // The count says how often the RTE already holds the resource. At 2 the write must neither
    // take nor release it with the OS, and must leave the count at 2.
    for (uint16 nested : {uint16{0}, uint16{2}}) {
      SCOPED_TRACE(std::string(c.name) + ", resource count " + std::to_string(nested));
      uint8 storage[2];
      Rte_QDynType dyn{storage, storage, 0, 0};
      const Rte_QCmnType cmn{&dyn, TRUE, 2, 1, storage, storage + sizeof storage, c.kind};
      const Rte_QTaskType asTask{cmn, c.task};
      const Rte_QREType asRe{cmn, c.re};
      const Rte_QMSIType asMsi{cmn, c.task, 0u, &flag, &counter, &pending, 1u};
      // Rte_WriteQueue gets only the common part and finds the task or runnable in the structure
      // around it. The kind must therefore match the structure q points into; kinds without an
      // extension use the plain one.
      Rte_QCmnRefType q = &cmn;
      if (c.kind == RTE_TASK) q = &asTask.cmn;
      if (c.kind == RTE_ARE) q = &asRe.cmn;
      if (c.kind == RTE_MSI) q = &asMsi.cmn;
      // The lock and activation counts are compared per case, so they have to start at 0 each
      // time.
      ResetFakes();
      flag = 0;
      Rte_ResourceCount = nested;
      int heldWhileStoring = 0;
      // Adds the fill level at each release of the OS-interrupt lock: 1 if the element was stored
      // before the release. When the resource is used, the hook does not run and the sum stays 0.
      g_onResumeOs = [&] { heldWhileStoring += dyn.used; };
      const uint8 value = 0x5A;
      EXPECT_EQ(Rte_WriteQueue(q, &value), RTE_E_OK);
      EXPECT_EQ(storage[0], 0x5A);
      EXPECT_EQ(Rte_ResourceCount, nested);
      const int taken = (c.resource && nested == 0) ? 1 : 0;
      EXPECT_EQ(g_resourceGets, taken);
      EXPECT_EQ(g_resourceReleases, taken);
      EXPECT_EQ(g_osLockCount, c.resource ? 0 : 1);
      EXPECT_EQ(heldWhileStoring, c.resource ? 0 : 1);
      // Only a task queue and a runnable queue notify.
      EXPECT_EQ(g_activated, (c.kind == RTE_TASK || c.re == &withTask) ? std::vector<TaskType>{Os_Task_10ms}
                                                                        : std::vector<TaskType>{});
      // Both runnable cases set the flag, with or without a task; the MSI structure holds the same
      // flag, and a write leaves it alone.
      EXPECT_EQ(flag, c.kind == RTE_ARE ? 1 : 0);
      g_onResumeOs = nullptr;
    }
  }
  // The last round leaves the count at 2. Other tests expect 0 and would not see the resource
  // being taken.
  Rte_ResourceCount = 0;
}

// A refused activation takes the element back out; the OS's limit counts as
// activated.
TEST_F(RteTest, QueueWriteUndoesTheElementWhenTheActivationFails) {
  Rte_REActCounterType flag = 0;
  const Rte_REContainerType withTask{Os_Task_10ms, &flag};
  struct Case {
    StatusType os;
    Std_ReturnType result;
  };
  // Each answer of the OS is tried with both kinds that activate a task, because each reaches its
  // task through a different structure.
  for (const Case& c : {Case{E_OK, RTE_E_OK}, Case{E_OS_LIMIT, RTE_E_OK}, Case{E_OS_NOFUNC, RTE_E_INVALID}}) {
    for (Rte_NotificationType kind : {RTE_TASK, RTE_ARE}) {
      SCOPED_TRACE("OS answer " + std::to_string(c.os) + ", kind " + std::to_string(kind));
      uint16 storage[2] = {};
      Rte_QDynType dyn{reinterpret_cast<uint8*>(storage), reinterpret_cast<uint8*>(storage), 0, 0};
      const Rte_QCmnType cmn{&dyn, TRUE, 2, sizeof(uint16), dyn.in, dyn.in + sizeof storage, kind};
      const Rte_QTaskType asTask{cmn, Os_Task_10ms};
      const Rte_QREType asRe{cmn, &withTask};
      Rte_QCmnRefType q = kind == RTE_TASK ? &asTask.cmn : &asRe.cmn;
      g_activateResult = c.os;
      const uint16 value = 0x1234;
      EXPECT_EQ(Rte_WriteQueue(q, &value), c.result);
      const bool kept = c.result == RTE_E_OK;
      EXPECT_EQ(dyn.used, kept ? 1 : 0);
      // After a refusal the write position must be back at the start. Moving only the fill level
      // back would leave the next element in the wrong slot.
      EXPECT_EQ(dyn.in, reinterpret_cast<uint8*>(storage) + (kept ? sizeof(uint16) : 0u));
      uint16 out = 0;
      // A withdrawn element counts as never written: the read finds an empty queue and no mark for
      // lost data.
      EXPECT_EQ(Rte_ReadQueue(q, &out), kept ? RTE_E_OK : RTE_E_NO_DATA);
      // The resource must be given back on the refused path as well.
      EXPECT_EQ(Rte_ResourceCount, 0);
      g_activateResult = E_OK;
    }
  }
}

TEST_F(RteTest, QueueWrapsAroundAndCanHoldPointers) {
  uint16 storage[2] = {};
  auto* start = reinterpret_cast<uint8*>(storage);
  Rte_QDynType dyn{start, start, 0, 0};
  const Rte_QCmnType q{&dyn, TRUE, 2, sizeof(uint16), start, start + sizeof storage, RTE_DRA};
  uint16 out = 0;
  for (uint16 v : {uint16{1}, uint16{2}}) EXPECT_EQ(Rte_WriteQueue(&q, &v), RTE_E_OK);
  // Frees the first slot. Without this read the queue would be full and the third write refused.
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_OK);
  EXPECT_EQ(out, 1);
  const uint16 third = 3;
  EXPECT_EQ(Rte_WriteQueue(&q, &third), RTE_E_OK);  // into the freed first slot
  // The write position had wrapped to the start after the second element, so the third fills the
  // first slot and leaves the position two bytes further on.
  EXPECT_EQ(dyn.in, start + sizeof(uint16));
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_OK);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_OK);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_NO_DATA);
  dyn.lost_data = 128;  // the one mark an empty queue does not report as empty
  // The read returns the mark itself as its result and clears it, so the following read reports an
  // empty queue.
  EXPECT_EQ(Rte_ReadQueue(&q, &out), 128);
  EXPECT_EQ(Rte_ReadQueue(&q, &out), RTE_E_NO_DATA);

  // A queue that does not copy keeps the writer's pointer itself.
  const void* slots[2] = {};
  auto* pstart = reinterpret_cast<uint8*>(slots);
  Rte_QDynType pdyn{pstart, pstart, 0, 0};
  // FALSE turns copying off. Each slot then holds one pointer, hence the element size of a
  // pointer.
  const Rte_QCmnType pq{&pdyn, FALSE, 2, sizeof(void*), pstart, pstart + sizeof slots, RTE_DRA};
  const uint32 datum = 7;
  EXPECT_EQ(Rte_WriteQueue(&pq, &datum), RTE_E_OK);
  const void* got = nullptr;
  EXPECT_EQ(Rte_ReadQueue(&pq, &got), RTE_E_OK);
  // Compares addresses, not contents: the reader gets the writer's own variable, which must
  // therefore live until it has been read.
  EXPECT_EQ(got, &datum);
}

TEST_F(RteTest, ActivationWithATaskCountsTheOsLimitAsSuccess) {
  Rte_REActCounterType flag = 0;
  const Rte_REContainerType withTask{Os_Task_10ms, &flag};
  const std::pair<StatusType, Std_ReturnType> answers[] = {
      {E_OK, RTE_E_OK}, {E_OS_LIMIT, RTE_E_OK}, {E_OS_NOFUNC, RTE_E_INVALID}, {E_OS_STATE, RTE_E_INVALID}};
  for (const auto& [os, result] : answers) {
    // Cleared for each answer, so that the 1 below comes from this call and not from the one
    // before.
    flag = 0;
    g_activated.clear();
    g_activateResult = os;
    EXPECT_EQ(Rte_ActivateRE(&withTask), result) << "OS answer " << int(os);
    EXPECT_EQ(flag, 1) << "the flag is set whatever the OS says";
    EXPECT_EQ(g_activated, std::vector<TaskType>{Os_Task_10ms});
  }
}

}  // namespace
