// Every mode port of the RTE: initial modes, the switch services of the three
// kinds with the port each one keeps, the mode reads, and the initial mode
// transitions queued by a start that finds a switch pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Os.h"
#include "Rte_Main.h"
#include "Rte_Mode.h"
#include "Rte_TestFakes.h"
#include "vecu_Stub.h"

namespace {

using namespace rte_test;

// One mode port as the tests see it. The pointers lead to the RTE's own globals, so a write
// through them changes live RTE state and a read gives the value of that moment, even from a
// cached entry. A null next marks a port that has no queue, and code that walks the list has to
// test for it.
struct Byte {
  int port;
  uint8* current;
  uint8* next;  // queued ports only
};

// Every mode byte of the RTE, by port.
std::vector<Byte> AllBytes() {
  // The order of this list is fixed: the queued ports, port 62, the immediate ports, then the
  // plain ones. Snapshot, Restore and the tests that index a snapshot rely on each call giving the
  // same order.
  std::vector<Byte> bytes;
// Token pasting turns the port number into the names of its two bytes, so port 10 gives
// Rte_ModeCurrent_10 and Rte_ModeNext_10. The transition column is not needed here. Port 62 is
// added by hand below, with a next byte of its own.
#define QUEUED(port, transition) bytes.push_back({port, &Rte_ModeCurrent_##port, &Rte_ModeNext_##port});
  RTE_MSE_QUEUED_MODE_PORTS(QUEUED)
#undef QUEUED
  bytes.push_back({62, &Rte_ModeCurrent_62, &Rte_ModeNext_62});
// The variadic tail swallows whatever further columns the two lists carry, so one macro serves
// both of them.
#define OTHER(port, ...) bytes.push_back({port, &Rte_ModeCurrent_##port, nullptr});
  RTE_IMMEDIATE_MODE_PORTS(OTHER)
  RTE_PLAIN_MODE_PORTS(OTHER)
#undef OTHER
  return bytes;
}

// Flattens the mode bytes into two values per port, current then next. The port at position k of
// AllBytes is found at 2k and 2k + 1, which is why the tests below step through a snapshot in
// twos.
std::vector<uint8> Snapshot() {
  std::vector<uint8> values;
  for (const Byte& b : AllBytes()) {
    values.push_back(*b.current);
    // A port without a next byte still takes its second place, filled with zero, so that the
    // stride of two holds for all ports.
    values.push_back(b.next != nullptr ? *b.next : 0u);
  }
  return values;
}

// The inverse of Snapshot. It needs a vector made by Snapshot, since it indexes without checking
// the length.
void Restore(const std::vector<uint8>& values) {
  std::size_t i = 0;
  for (const Byte& b : AllBytes()) {
    *b.current = values[i++];
    // The index moves on even when there is no next byte to write, because Snapshot put a filler
    // there; otherwise all later ports would get their neighbour's values.
    if (b.next != nullptr) *b.next = values[i];
    ++i;
  }
}

// The mode bytes as the program starts, taken before any test runs.
const std::vector<uint8> kAtStart = Snapshot();

// Keeps the tests independent of each other: the mode bytes are globals that the tests write
// directly, so each test saves them first and puts them back afterwards.
class RteModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    VecuStubSpy_Clear();
    saved_ = Snapshot();
  }
  void TearDown() override {
    // The hook of the immediate-switch test reads a static pointer into an array local to that
    // test. It has to be gone before another test makes a stub call, or it would follow a dangling
    // pointer.
    VecuStubSpy_SetHook(nullptr);
    Restore(saved_);
    // A depth other than zero here means that a service took a lock without giving it back, or the
    // reverse. Checking in TearDown covers every test of the fixture.
    EXPECT_EQ(g_osLockDepth, 0);
    EXPECT_EQ(g_allLockDepth, 0);
  }
  std::vector<uint8> saved_;
};

// Judges the values saved before the tests ran, not the live bytes, so the result does not depend
// on which tests came earlier.
TEST_F(RteModeTest, PortsStartInTheirInitialModesWithNothingPending) {
  std::size_t i = 0;
  for (const Byte& b : AllBytes()) {
    SCOPED_TRACE("port " + std::to_string(b.port));
    // Both values are taken in the order in which Snapshot stored them, so each pass has to
    // consume exactly two, also for a port without a next byte.
    const uint8 current = kAtStart[i++];
    const uint8 next = kAtStart[i++];
    // Most ports start in mode 1; the switch lists the exceptions. A port newly added to the RTE
    // lists is therefore expected to start at 1 unless it gets a case here.
    uint8 expected = 1;
    switch (b.port) {
      case 0: expected = 11; break;
      case 48: expected = 7; break;
      case 71: case 75: expected = 8; break;
      case 47: case 62: case 67: case 70: case 74: expected = 0; break;
      default: break;
    }
    EXPECT_EQ(current, expected);
    if (b.next != nullptr) {
      // A next byte that holds the port's transition value means that no request is queued. Port
      // 12 is expected to show 3 and port 62 to show 2, matching the transition column of kQueued.
      EXPECT_EQ(next, (b.port >= 10 && b.port <= 13) ? 3 : 2) << "next mode at the transition value";
    }
  }
}

// One queued port with what its switch service should do: set the current byte to the transition
// value, put the request in the next byte and activate the task.
struct QueuedCase {
  int port;
  Std_ReturnType (*sw)(uint8);
  // Not a real mode but the marker that the current byte shows from the switch until the task
  // commits it. It is 3 for ports 10 to 13 and 2 for the others in the table.
  uint8 transition;
  TaskType task;
};

#define Q(port, service, transition, task) {port, service, transition, task}
// The values are written out here and not taken from the RTE's port list, so a wrong column in
// that list cannot hide itself. Port 62 is the one row with Os_Task_MSE; the others expect
// Cont_SBTLwiRte_MSE.
const QueuedCase kQueued[] = {
    Q(10, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION_currentMode, 3, Cont_SBTLwiRte_MSE),
    Q(11, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION_currentMode, 3, Cont_SBTLwiRte_MSE),
    Q(12, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION_currentMode, 3, Cont_SBTLwiRte_MSE),
    Q(13, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION_currentMode, 3, Cont_SBTLwiRte_MSE),
    Q(50, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Basic_Tx_Rx_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(51, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Basic_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(54, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Activated_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(55, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(56, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(57, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(58, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Tx_Rx_TO_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(59, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Tx_Rx_TO_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(60, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_Bswm_Can_Init_Sig_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(61, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_Bswm_Can_Init_Sig_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(62, Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus,
      2, Os_Task_MSE),
    Q(63, Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(64, Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(65, Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(66, Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(72, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
    Q(73, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, 2,
      Cont_SBTLwiRte_MSE),
};
#undef Q

// Returns a reference into a list built once and kept for the whole program, so callers may hold
// on to it.
const Byte& ByteOf(int port) {
  static const std::vector<Byte> bytes = AllBytes();
  for (const Byte& b : bytes) {
    if (b.port == port) return b;
  }
  // An unknown port fails the test but still has to return something valid, so the first entry is
  // handed out. What the caller checks after that concerns the wrong port.
  ADD_FAILURE() << "no mode byte of port " << port;
  return bytes.front();
}

// Each queued port: one pending switch, on its own bytes, committed by its own
// task; the other ports do not move.
TEST_F(RteModeTest, QueuedSwitchesPendOnTheirOwnPortAndActivateTheirTask) {
  for (const QueuedCase& c : kQueued) {
    SCOPED_TRACE("port " + std::to_string(c.port));
    // Every row starts from the same modes with nothing pending, so a switch left over from the
    // row before cannot influence this one.
    Restore(saved_);
    const Byte& b = ByteOf(c.port);
    // The request has to differ from the present mode, or a store of the wrong one of the two
    // would go unnoticed. Port 62 starts in 0 and asks for 1; port 50 starts in 1 and asks for 0.
    const uint8 requested = (*b.current == 0u) ? 1u : 0u;
    const std::vector<uint8> expected = Snapshot();
    g_activated.clear();
    g_osLockCount = 0;
    int lockedStores = 0;
    // Counts the resumes of OS interrupts at which both bytes already hold their new values. If
    // the service stored either byte only after releasing the lock, the count would stay at 0; the
    // check below wants exactly 1.
    g_onResumeOs = [&] { lockedStores += (*b.current == c.transition && *b.next == requested); };

    EXPECT_EQ(c.sw(requested), RTE_E_OK);
    EXPECT_EQ(*b.current, c.transition) << "in transition until committed";
    EXPECT_EQ(*b.next, requested);
    EXPECT_EQ(lockedStores, 1) << "check and store under the OS-interrupt lock";
    EXPECT_EQ(g_activated, std::vector<TaskType>{c.task});

    // The second request asks for the opposite mode, so an overwrite would be visible. For port 50
    // the first request is 0 and the second is 1: the service answers RTE_E_LIMIT and the next
    // byte has to stay 0.
    EXPECT_EQ(c.sw(requested == 0u ? 1u : 0u), RTE_E_LIMIT) << "one pending switch per port";
    EXPECT_EQ(*b.next, requested) << "the first request stays";
    EXPECT_EQ(g_activated.size(), 1u) << "a refused switch activates nothing";

    // Nothing but this port's two bytes changed.
    const std::vector<uint8> after = Snapshot();
    // Walks the two snapshots in parallel with AllBytes. The index advances for the switched port
    // too, although its own bytes are skipped because they were checked above.
    std::size_t i = 0;
    for (const Byte& other : AllBytes()) {
      if (other.port != c.port) {
        EXPECT_EQ(after[i], expected[i]) << "current mode of port " << other.port;
        EXPECT_EQ(after[i + 1], expected[i + 1]) << "next mode of port " << other.port;
      }
      i += 2;
    }
    // The hook holds references to locals of this pass, so it is removed before they go out of
    // scope.
    g_onResumeOs = nullptr;
  }
}

// The notification runs in the caller, outside the lock, while the port reads
// as in transition; the mode is stored after it.
TEST_F(RteModeTest, ImmediateSwitchesNotifyTheirOwnModeAndCommitAtOnce) {
  // One immediate port with its switch service, the notification it makes, and the read service
  // that should return the same byte.
  struct Case {
    int port;
    Std_ReturnType (*sw)(uint8);
    const char* notification;
    // The one mode, of the two tried, whose switch calls the notification. Port 52 notifies on 1
    // and port 53 on 0.
    uint8 notifies;
    uint8 (*read)(void);
  };
  const Case cases[] = {
      {52, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,
       "BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED",
       1, Rte_Mode_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPduActivation_Status},
      {53, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
       "BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPDU_ACTIVATED",
       0, Rte_Mode_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPduActivation_Status},
      {68, Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_DISABLE_SBTLWIRTE_IPduActivation_Status,
       "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED", 1,
       Rte_Mode_BswM_RP_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status},
      {69, Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_ENABLE_SBTLWIRTE_IPduActivation_Status,
       "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED", 0,
       Rte_Mode_BswM_RP_MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated_SBTLWIRTE_IPduActivation_Status},
      {77, Rte_Switch_kvo_SBTLwiRte_SD_Client_PP_BswM_SD_IPdu_EN_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx,
       "BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_SD_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED", 0,
       Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Activated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx},
  };
  // Static, because the hook below captures nothing and can reach only variables of static
  // duration.
  static const Case* current = nullptr;
  static std::vector<std::pair<uint8, int>> seen;  // mode byte and lock depth in the notification
  // Runs during a recorded stub call and so sees the state in the middle of the switch, which the
  // checks after the service returns could no longer observe.
  VecuStubSpy_SetHook([](const char*) { seen.emplace_back(*ByteOf(current->port).current, g_osLockDepth); });
  for (const Case& c : cases) {
    current = &c;
    for (uint8 mode : {uint8{0}, uint8{1}}) {
      SCOPED_TRACE("port " + std::to_string(c.port) + " mode " + std::to_string(mode));
      // The record is emptied for each mode, so the comparison below demands exactly one call from
      // this switch and not merely that the call occurred at some time.
      VecuStubSpy_Clear();
      seen.clear();
      g_activated.clear();
      EXPECT_EQ(c.sw(mode), RTE_E_OK);
      if (mode == c.notifies) {
        EXPECT_EQ(Recorded(), std::vector<std::string>{c.notification});
        // The single entry says that the mode byte read 2, the transition value, and that the lock
        // depth was 0 when the notification ran.
        EXPECT_EQ(seen, (std::vector<std::pair<uint8, int>>{{2, 0}})) << "in transition, outside the lock";
      } else {
        EXPECT_TRUE(Recorded().empty());
      }
      EXPECT_EQ(*ByteOf(c.port).current, mode);
      EXPECT_EQ(c.read(), mode);
      EXPECT_TRUE(g_activated.empty()) << "no mode-switch task";
    }
  }
}

TEST_F(RteModeTest, PlainSwitchesStoreInTheirOwnPort) {
  struct Case {
    int port;
    Std_ReturnType (*sw)(uint8);
  };
  // Port 0 appears twice because a SchM service and an Rte service both store in its byte.
  const Case cases[] = {
      {0, SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1},
      {0, Rte_Switch_Dcm_Pp_DcmCommunicationControl_ComMChannel_CAN1_MDGP_DcmCommunicationControl_ComMChannel_CAN1},
      {15, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_currentMode},
      {16, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_PNC_currentMode},
      {17, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_1_currentMode},
      {18, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_1_PNC_currentMode},
      {21, Rte_Switch_ComM_UM_ComMUser_CAN_1_User_0_currentMode},
      {22, Rte_Switch_ComM_UM_ComMUser_CAN_1_User_1_currentMode},
      {26, Rte_Switch_ComM_UM_ComMUser_ETH_NVLAN_currentMode},
      {28, Rte_Switch_ComM_UM_ComMUser_FR_0_User_0_currentMode},
      {30, Rte_Switch_ComM_UM_ComMUser_LIN_0_User_0_currentMode},
      {31, Rte_Switch_ComM_UM_ComMUser_ZURU_Eth_0_VLAN_User_0_currentMode},
      {47, Rte_Switch_kvo_SBTLwiRte_BswM_Client_PP_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed},
      {48, Rte_Switch_kvo_SBTLwiRte_BswM_Client_PP_Dummy_DeadLineMonitoring_Dummy_DeadLineMonitoring},
      {67, Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_Fr_Client_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed},
      {70, Rte_Switch_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed},
      {71, Rte_Switch_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Dummy_Lin_Channel_Dummy_Lin_Channel},
      {74, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_Lin_Client_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed},
      {75, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_Lin_Client_Dummy_Lin_Channel_Dummy_Lin_Channel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("port " + std::to_string(c.port));
    Restore(saved_);
    std::vector<uint8> expected = Snapshot();
    // The value differs for each port and lies far above the initial modes: port 47 stores 111 and
    // port 75 stores 139, which still fits a uint8.
    const uint8 mode = static_cast<uint8>(0x40 + c.port);  // any value is stored
    EXPECT_EQ(c.sw(mode), RTE_E_OK);
    // Only the current byte of the tested port is changed in the expectation. Comparing the whole
    // snapshot then catches a store into another port as well as one into a next byte.
    std::size_t i = 0;
    for (const Byte& b : AllBytes()) {
      if (b.port == c.port) expected[i] = mode;
      i += 2;
    }
    EXPECT_EQ(Snapshot(), expected);
  }
  EXPECT_EQ(g_osLockCount + g_allLockCount, 0) << "plain switches take no lock";
  // Writes and reads port 0 through the SchM pair, which shows that both services use the same
  // byte.
  EXPECT_EQ(SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1(5), RTE_E_OK);
  EXPECT_EQ(SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_CAN1(), 5);

  // The switches without a mode byte store nothing.
  Std_ReturnType (*const noStore[])(uint8) = {
      Rte_Switch_ComM_UM_ComMUser_CAN_0_User_2_PNC_currentMode,
      Rte_Switch_ComM_UM_ComMUser_CAN_0_User_3_PNC_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ComMChannel_0_HelloWorld_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ComMChannel_1_HelloWorld_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ComMChannel_2_HelloWorld_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ETH_VLAN_currentMode,
      Rte_Switch_ComM_UM_ComMUser_J1939_Can0_currentMode,
      Rte_Switch_WdgM_globalMode_currentMode,
      Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode,
      Rte_Switch_EcuM_currentMode_EcuM_Mode,
      Rte_Switch_kvo_DoIP_User_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus,
  };
  // Taken after the loop, so it contains the mode that the last row stored; what matters is that
  // the calls below leave it as it is.
  const std::vector<uint8> before = Snapshot();
  for (auto sw : noStore) EXPECT_EQ(sw(1), RTE_E_OK);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(g_activated.empty());
}

TEST_F(RteModeTest, ModeReadsReturnTheirPortsByteOrAFixedMode) {
  struct Case {
    uint8 (*read)(void);
    int port;
  };
  const Case cases[] = {
      {Rte_Mode_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPduActivation_Status, 53},
      {Rte_Mode_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPduActivation_Status, 52},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 51},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 50},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 61},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 60},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 57},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 56},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 59},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 58},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Can0_Tx_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 54},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Can0_Tx_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 55},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Eth0_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 64},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Eth0_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 63},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Flexray_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 66},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Flexray_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 65},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 69},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 68},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Lin0_IPdu_Activated_SBTLWIRTE_IPduActivation_Status, 73},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_Lin0_IPdu_Deactivated_SBTLWIRTE_IPduActivation_Status, 72},
      {Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Activated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx, 77},
      {SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_CAN1, 0},
  };
  // Give every byte a value of its own, then read.
  for (const Byte& b : AllBytes()) *b.current = static_cast<uint8>(100 + b.port);
  // Each current byte now holds 100 plus its port number, so a read wired to another port returns
  // that port's number. Port 77 gives 177, so the sums fit a uint8.
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(), 100 + c.port) << "read of port " << c.port;
  }
  // The reads from here on have a fixed answer. Every current byte holds 100 or more at this
  // point, so 1, 11, 0 or 3 cannot have come from one of them.
  EXPECT_EQ(Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Deactivated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx(), 1);
  EXPECT_EQ(SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_Eth_NVLAN(), 11);
  EXPECT_EQ(SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_FR(), 11);
  EXPECT_EQ(SchM_Mode_WdgM_Current_WdgMSupervisionCycle(), 0);
  EXPECT_EQ(Rte_Mode_EcuM_currentMode_EcuM_Mode(), 3);
  EXPECT_EQ(Rte_SwitchAck_EcuM_currentMode_EcuM_Mode(), RTE_E_UNCONNECTED);
  EXPECT_EQ(Rte_SwitchAck_WdgM_globalMode_currentMode(), RTE_E_UNCONNECTED);
  EXPECT_EQ(Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(), RTE_E_UNCONNECTED);
}

// A start that finds a switch pending keeps it: queueing the port's present
// mode would store the transition value as the request, which no task ever
// commits, and every later switch of the port would be refused.
TEST_F(RteModeTest, StartKeepsASwitchThatIsAlreadyPending) {
  Restore(kAtStart);
  // The running flag is not among the bytes that the fixture saves, so this test has to put it
  // back itself at the end.
  const boolean wasRunning = Rte_Initialized;
  (void)Rte_Start();
  // Port 11 was idle in mode 1 with next at 3. The start queues that same mode as its initial
  // transition: current becomes 3 and next becomes 1.
  EXPECT_EQ(Rte_ModeCurrent_11, 3);
  EXPECT_EQ(Rte_ModeNext_11, 1);
  // A client's switch on a port that the start queues as well.
  Rte_ModeCurrent_55 = 1;
  // With the line above, this leaves port 55 as if its task had committed: mode 1 and an idle next
  // byte. Without it the transition queued by the start would still be pending and the client's
  // switch would be refused with RTE_E_LIMIT.
  Rte_ModeNext_55 = 2;
  EXPECT_EQ(Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Deactivated_SBTLWIRTE_IPduActivation_Status(0),
            RTE_E_OK);

  (void)Rte_Start();  // before the mode-switch task has run
  EXPECT_EQ(Rte_ModeCurrent_11, 3);
  // A start that queued the present mode again would have copied the transition value, leaving 3
  // here.
  EXPECT_EQ(Rte_ModeNext_11, 1) << "the initial transition still pending";
  EXPECT_EQ(Rte_ModeCurrent_55, 2);
  EXPECT_EQ(Rte_ModeNext_55, 0) << "the client's request still pending";
  // Port 62 starts in mode 0, so its queued request is 0; a second queueing would have put the
  // transition value 2 here.
  EXPECT_EQ(Rte_ModeNext_62, 0);
  Rte_Initialized = wasRunning;
}

}  // namespace
