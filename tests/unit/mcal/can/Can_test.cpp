// The CAN driver with its virtual controllers and devices, driven through its
// services and the tools' device actions. The worker's passes are made by the
// test (the worker thread is not started), at every woboYield and where a
// test says so, so every step is deterministic.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

#include "CanDevice.h"
#include "CanFakes.h"
#include "CanTestUtil.h"
#include "Can_Implementation.h"
#include "Can_Virtual.h"
#include "woboSystemClock.h"

using namespace cantest;
using canfake::Call;
using canfake::Calls;

namespace {

void WorkerPass() { Can_Virtual.ProcessControllers(); }

woboDevID Dev(int controller) { return canfake::IdOf(kControllerDevices[controller]); }

std::vector<Call> DetCalls() { return Calls("Det"); }

// The driver device's last "DET" values: instance, API position, error position.
std::vector<uint32_t> LastDetEvent() {
  auto raised = canfake::RaisedOf(canfake::IdOf("Can"), kEvDet);
  if (raised.empty()) return {};
  const auto& r = raised.back();
  return {r.U32(0), r.U32(4), r.U32(8)};
}

// The data bytes at the end of a raised Write, Tx or Rx record.
std::vector<uint8_t> FrameData(const canfake::Raised& r) {
  return r.payload.size() < 8 ? std::vector<uint8_t>{} : std::vector<uint8_t>(r.payload.end() - 8, r.payload.end());
}

Can_PduType Pdu(uint8_t* data, Can_IdType id, PduIdType pduId, uint8_t length) {
  Can_PduType p{};
  p.sdu = data;
  p.id = id;
  p.swPduHandle = pduId;
  p.length = length;
  return p;
}

void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  canfake::SetYieldHook(&WorkerPass);
  Can_Init(nullptr);
}

}  // namespace

// ---- Before Can_Init --------------------------------------------------------------------

TEST(CanBeforeInit, ServicesAnswerUninitialisedAndDevicesShowUninit) {
  canfake::StartDevices();
  if (Can_DriverState != CAN_UNINIT) GTEST_SKIP() << "the driver was initialised by an earlier test";
  canfake::Clear();

  std::vector<uint8_t> out;
  ASSERT_EQ(canfake::Poll(Dev(0), kEvState, out), 0);
  ASSERT_EQ(out.size(), 6u);  // state, "?" and its zero
  EXPECT_EQ(out[0], 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data() + 4), "?");
  ASSERT_EQ(canfake::Poll(canfake::IdOf("Can"), kEvDriverState, out), 0);
  EXPECT_EQ(out, std::vector<uint8_t>{0});

  uint8_t data[8] = {};
  const Can_PduType pdu = Pdu(data, 0x100, 1, 8);
  EXPECT_EQ(Can_Write(50, &pdu), CAN_NOT_OK);
  Can_MainFunction_Read();
  EXPECT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_NOT_OK);
  const auto det = DetCalls();
  ASSERT_EQ(det.size(), 3u);
  EXPECT_EQ(det[0].a, 80u);
  EXPECT_EQ(det[0].c, kSidWrite);
  EXPECT_EQ(det[1].c, kSidMainFunctionRead);
  EXPECT_EQ(det[2].c, kSidSetControllerMode);
  for (auto& d : det) EXPECT_EQ(d.d, CAN_E_UNINIT);

  // Tool actions before init change nothing; the reception by identifier has
  // no controller to go to and is answered 3.
  canfake::Clear();
  EXPECT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(40).U32(0x7E1).U32(1).Data({1})), 0);
  EXPECT_EQ(Act(kControllerDevices[0], kDropWrites, Payload().U32(1)), 0);
  EXPECT_EQ(Act(kControllerDevices[0], kForceBusOff, Payload()), 0);
  if (!Can_Virtual.IsInitialised()) {
    EXPECT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 1), 3);
  }
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvRx).empty());
  EXPECT_TRUE(DetCalls().empty());

  // Another configuration than the ECU's is refused.
  Can_ConfigType other = Can_ConfigData;
  Can_Init(&other);
  EXPECT_EQ(Can_DriverState, CAN_UNINIT);
  ASSERT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(DetCalls()[0].d, CAN_E_PARAM_POINTER);
}

// ---- Initialised driver -------------------------------------------------------------------

class CanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    canfake::StartDevices();
    canfake::Clear();
    InitOnce();
  }

  void SetUp() override {
    canfake::SetTxConfirmationHook(nullptr);
    for (uint8_t c = 0; c < 3; ++c) {
      Can_Drop_Write_Action_helper(c, FALSE);
      Can_Drop_Receive_Action_helper(c, FALSE);
      if (Can_ChannelState[c].state != CAN_HWP_EVENT_STOPPED) (void)Can_SetControllerMode(c, CAN_T_STOP);
    }
    WorkerPass();
    Drain();
    canfake::Clear();
  }

  static void Drain() {
    Can_MainFunction_Write();
    Can_MainFunction_Read();
    Can_MainFunction_BusOff();
    Can_MainFunction_Wakeup();
    Can_MainFunction_Mode();
  }

  static void Start(uint8_t c) {
    ASSERT_EQ(Can_SetControllerMode(c, CAN_T_START), CAN_OK);
    canfake::Clear();
  }
};

TEST_F(CanTest, InitPublishesStatesAndSetsDefaultBaudrates) {
  // What Can_Init raised is gone with the fixture's Clear: the polls show it.
  const char* names[3] = {"VirtualCan0", "VirtualCan1", "VirtualCan2"};
  for (int c = 0; c < 3; ++c) {
    std::vector<uint8_t> out;
    ASSERT_EQ(canfake::Poll(Dev(c), kEvState, out), 0);
    ASSERT_EQ(out.size(), std::strlen(names[c]) + 5);
    EXPECT_EQ(out[0], CAN_EVENTSTATE_STOPPED);
    EXPECT_STREQ(reinterpret_cast<const char*>(out.data() + 4), names[c]);
    EXPECT_EQ(Can_Virtual.Baudrate(static_cast<uint32>(c)), 500u);
  }
  std::vector<uint8_t> out;
  ASSERT_EQ(canfake::Poll(canfake::IdOf("Can"), kEvDriverState, out), 0);
  EXPECT_EQ(out, std::vector<uint8_t>{1});
  ASSERT_EQ(canfake::Poll(Dev(2), kEvParent, out), 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0] | (out[1] << 8), canfake::IdOf("Can"));

  Can_Init(nullptr);  // a second init is refused
  ASSERT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(DetCalls()[0].c, kSidInit);
  EXPECT_EQ(DetCalls()[0].d, CAN_E_TRANSITION);
  EXPECT_EQ(LastDetEvent(), (std::vector<uint32_t>{0, 1, CAN_E_TRANSITION}));

  Std_VersionInfoType v{};
  Can_GetVersionInfo_helper(&v);
  EXPECT_EQ(v.moduleID, 80u);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.sw_major_version * 10000 + v.sw_minor_version * 100 + v.sw_patch_version, 10038);
  canfake::Clear();
  Can_GetVersionInfo_helper(nullptr);
  ASSERT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(DetCalls()[0].c, kSidGetVersionInfo);
  EXPECT_EQ(DetCalls()[0].d, CAN_E_PARAM_POINTER);
}

TEST_F(CanTest, DeviceTextsNameTheToolContract) {
  const std::string events = canfake::EventsText(kControllerDevices[0]);
  EXPECT_NE(events.find("Write=None|Api|Action Source{Raised from an action or API},None|Ok|NotOk|Busy|Dropped "
                        "Result{Last Transmit result},%u Hth{Transmit object handle}"),
            std::string::npos)
      << events;
  EXPECT_NE(events.find("_Parent=%u Id{Parent ID}"), std::string::npos);
  const std::string actions = canfake::ActionsText(kControllerDevices[0]);
  EXPECT_NE(actions.find("ReceiveCanFrame=%u MsgID{},%u:8 DLC{},%a:8 data{}"), std::string::npos) << actions;
  EXPECT_NE(actions.find("InjectState=Start|Stop|Sleep|Wakeup State{Option to change the state of the controller}"),
            std::string::npos);
  const std::string info = canfake::InfoText("Can");
  EXPECT_NE(info.find("Type=Can\nDescription=Implementation of AUTOSAR Can\nVersion=1.0.38"), std::string::npos);
  EXPECT_NE(info.find("Event DET=DET error raised in Can (Poll,Raise)"), std::string::npos) << info;
  EXPECT_NE(canfake::InfoText(kControllerDevices[2]).find("Type=CanController"), std::string::npos);
}

// ---- Mode changes --------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  std::vector<Can_StateTransitionType> before;  // brings the controller into its state
  uint32_t transition;
  Can_ReturnType result;
  std::vector<uint32_t> indications;  // CanIf modes indicated by the request
  uint8_t detError;                   // 0: none
  Can_Hwp_Event hardwareAfter;
};

class CanModeTest : public CanTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CanModeTest, TransitionIndicatesBeforeReturning) {
  const ModeCase& m = GetParam();
  for (auto t : m.before) ASSERT_EQ(Can_SetControllerMode(1, t), CAN_OK);
  canfake::Clear();
  EXPECT_EQ(Can_SetControllerMode(1, static_cast<Can_StateTransitionType>(m.transition)), m.result);
  std::vector<uint32_t> modes;
  for (auto& c : Calls("Mode")) {
    EXPECT_EQ(c.a, 1u);
    modes.push_back(c.b);
  }
  EXPECT_EQ(modes, m.indications);
  const auto det = DetCalls();
  if (m.detError == 0) {
    EXPECT_TRUE(det.empty());
  } else {
    ASSERT_EQ(det.size(), 1u);
    EXPECT_EQ(det[0].c, kSidSetControllerMode);
    EXPECT_EQ(det[0].d, m.detError);
  }
  EXPECT_EQ(Can_Virtual.State(1), m.hardwareAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanModeTest,
    ::testing::Values(
        ModeCase{"StartStopped", {}, CAN_T_START, CAN_OK, {CANIF_CS_STARTED}, 0, CAN_HWP_EVENT_RUNNING},
        ModeCase{"StopStopped", {}, CAN_T_STOP, CAN_OK, {CANIF_CS_STOPPED}, 0, CAN_HWP_EVENT_STOPPED},
        ModeCase{"WakeupStopped", {}, CAN_T_WAKEUP, CAN_OK, {CANIF_CS_STOPPED}, 0, CAN_HWP_EVENT_STOPPED},
        ModeCase{"SleepStopped", {}, CAN_T_SLEEP, CAN_OK, {CANIF_CS_SLEEP}, 0, CAN_HWP_EVENT_SLEEPING},
        ModeCase{"StopRunning", {CAN_T_START}, CAN_T_STOP, CAN_OK, {CANIF_CS_STOPPED}, 0, CAN_HWP_EVENT_STOPPED},
        ModeCase{"StartRunning", {CAN_T_START}, CAN_T_START, CAN_NOT_OK, {}, CAN_E_TRANSITION, CAN_HWP_EVENT_RUNNING},
        ModeCase{"SleepRunning", {CAN_T_START}, CAN_T_SLEEP, CAN_NOT_OK, {}, CAN_E_TRANSITION, CAN_HWP_EVENT_RUNNING},
        ModeCase{"WakeupRunning", {CAN_T_START}, CAN_T_WAKEUP, CAN_NOT_OK, {}, CAN_E_TRANSITION,
                 CAN_HWP_EVENT_RUNNING},
        ModeCase{"StopSleeping", {CAN_T_SLEEP}, CAN_T_STOP, CAN_OK, {CANIF_CS_STOPPED}, 0, CAN_HWP_EVENT_STOPPED},
        ModeCase{"WakeupSleeping", {CAN_T_SLEEP}, CAN_T_WAKEUP, CAN_OK, {CANIF_CS_STOPPED}, 0,
                 CAN_HWP_EVENT_STOPPED},
        ModeCase{"SleepSleeping", {CAN_T_SLEEP}, CAN_T_SLEEP, CAN_OK, {CANIF_CS_SLEEP}, 0, CAN_HWP_EVENT_SLEEPING},
        ModeCase{"StartSleeping", {CAN_T_SLEEP}, CAN_T_START, CAN_NOT_OK, {}, CAN_E_TRANSITION,
                 CAN_HWP_EVENT_SLEEPING},
        ModeCase{"UnknownTransition", {}, 7, CAN_NOT_OK, {}, CAN_E_TRANSITION, CAN_HWP_EVENT_STOPPED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanTest, ModeRequestsForUnknownControllerAndFromToolsReportAsThePartSays) {
  EXPECT_EQ(Can_SetControllerMode(3, CAN_T_START), CAN_NOT_OK);
  ASSERT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(DetCalls()[0].d, CAN_E_PARAM_CONTROLLER);

  // "InjectState" runs the whole change: when the action returns, the State
  // event shows Started and the CAN interface has the indication.
  canfake::Clear();
  EXPECT_EQ(Act(kControllerDevices[0], kInjectState, Payload().U32(CAN_T_START)), 0);
  const auto state = canfake::RaisedOf(Dev(0), kEvState);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].U32(0), CAN_EVENTSTATE_STARTED);
  EXPECT_STREQ(reinterpret_cast<const char*>(state[0].payload.data() + 4), "VirtualCan0");
  ASSERT_EQ(Calls("Mode").size(), 1u);
  EXPECT_EQ(Calls("Mode")[0].b, CANIF_CS_STARTED);

  // A refused transition from a tool shows only in the "DET" event; the same
  // from the basic software also reaches the tracer.
  canfake::Clear();
  EXPECT_EQ(Act(kControllerDevices[0], kInjectState, Payload().U32(CAN_T_START)), 0);
  EXPECT_TRUE(DetCalls().empty());
  EXPECT_EQ(LastDetEvent(), (std::vector<uint32_t>{0, kSidSetControllerMode + 1, CAN_E_TRANSITION}));
  canfake::Clear();
  EXPECT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_NOT_OK);
  EXPECT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(LastDetEvent(), (std::vector<uint32_t>{0, kSidSetControllerMode + 1, CAN_E_TRANSITION}));
}

// ---- Transmission --------------------------------------------------------------------------

TEST_F(CanTest, WriteIsCompletedByTheWorkerAndConfirmedByTheWriteMainFunction) {
  Start(0);
  uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Can_PduType pdu = Pdu(data, 0x123, 17, 8);
  ASSERT_EQ(Can_Write(53, &pdu), CAN_OK);

  const auto write = canfake::RaisedOf(Dev(0), kEvWrite);
  ASSERT_EQ(write.size(), 1u);
  ASSERT_EQ(write[0].payload.size(), 32u);
  EXPECT_EQ(write[0].U32(0), 1u);  // Api
  EXPECT_EQ(write[0].U32(4), 1u);  // Ok
  EXPECT_EQ(write[0].U32(8), 53u);
  EXPECT_EQ(write[0].U32(12), 17u);
  EXPECT_EQ(write[0].U32(16), 0x123u);
  EXPECT_EQ(write[0].U32(20), 8u);
  EXPECT_EQ(std::vector<uint8_t>(write[0].payload.begin() + 24, write[0].payload.end()),
            std::vector<uint8_t>(data, data + 8));
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvTx).empty());

  WorkerPass();
  const auto tx = canfake::RaisedOf(Dev(0), kEvTx);
  ASSERT_EQ(tx.size(), 1u);
  ASSERT_EQ(tx[0].payload.size(), 28u);
  EXPECT_EQ(tx[0].U32(0), 1u);
  EXPECT_EQ(tx[0].U32(4), 53u);
  EXPECT_EQ(tx[0].U32(8), 17u);
  EXPECT_EQ(tx[0].U32(12), 0x123u);
  EXPECT_EQ(tx[0].U32(16), 8u);
  EXPECT_EQ(tx[0].payload[27], 8u);
  EXPECT_EQ(FrameData(tx[0]), std::vector<uint8_t>(data, data + 8));
  EXPECT_TRUE(Calls("TxConf").empty());

  Can_MainFunction_Write();
  ASSERT_EQ(Calls("TxConf").size(), 1u);
  EXPECT_EQ(Calls("TxConf")[0].a, 17u);
  Can_MainFunction_Write();  // consumed
  EXPECT_EQ(Calls("TxConf").size(), 1u);
}

TEST_F(CanTest, BusyObjectKeepsItsFrameAndPassCompletesInObjectOrder) {
  Start(0);
  uint8_t data[8] = {};
  const Can_PduType a = Pdu(data, 0x300, 1, 1);
  const Can_PduType b = Pdu(data, 0x100, 2, 1);
  const Can_PduType c = Pdu(data, 0x200, 3, 1);
  ASSERT_EQ(Can_Write(95, &a), CAN_OK);
  EXPECT_EQ(Can_Write(95, &b), CAN_BUSY);  // no cancellation configured
  ASSERT_EQ(Can_Write(50, &c), CAN_OK);
  WorkerPass();
  std::vector<uint32_t> ids;
  for (auto& r : canfake::RaisedOf(Dev(0), kEvTx)) ids.push_back(r.U32(12));
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x200, 0x300}));  // handle 50 before 95
  Can_MainFunction_Write();
  std::vector<uint32_t> conf;
  for (auto& r : Calls("TxConf")) conf.push_back(r.a);
  EXPECT_EQ(conf, (std::vector<uint32_t>{3, 1}));
}

// Under the directed clock nothing waits for the worker: every request is
// served on the requesting thread before it returns, so a tick's frames are
// sent within the tick, whatever the host's load.
TEST_F(CanTest, DirectedClockServesRequestsOnTheCallersThread) {
  static std::vector<std::pair<woboDevID, woboEventID>> order;
  static unsigned yields;
  order.clear();
  yields = 0;
  canfake::SetYieldHook([] { ++yields; });  // no pass is made for the test now
  canfake::SetRaiseHook([](woboDevID dev, woboEventID event) { order.emplace_back(dev, event); });
  (void)woboSystemClock.Manual(0);

  ASSERT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_OK);
  EXPECT_EQ(Can_Virtual.State(0), CAN_HWP_EVENT_RUNNING);
  uint8_t data[8] = {};
  // The same object twice: the first frame has gone, the second is taken.
  const Can_PduType a = Pdu(data, 0x300, 1, 1);
  const Can_PduType b = Pdu(data, 0x301, 2, 1);
  const Can_PduType c = Pdu(data, 0x200, 3, 1);
  ASSERT_EQ(Can_Write(95, &a), CAN_OK);
  Can_MainFunction_Write();
  ASSERT_EQ(Can_Write(95, &b), CAN_OK);
  ASSERT_EQ(Can_Write(50, &c), CAN_OK);
  Can_MainFunction_Write();
  std::vector<uint32_t> conf;
  for (auto& r : Calls("TxConf")) conf.push_back(r.a);
  EXPECT_EQ(conf, (std::vector<uint32_t>{1, 3, 2}));  // the pass goes by object: 50 before 95
  // Each frame is reported written, then sent.
  std::vector<woboEventID> frames;
  for (auto& [dev, event] : order) {
    if (dev == Dev(0) && (event == kEvWrite || event == kEvTx)) frames.push_back(event);
  }
  EXPECT_EQ(frames, (std::vector<woboEventID>{kEvWrite, kEvTx, kEvWrite, kEvTx, kEvWrite, kEvTx}));

  ASSERT_EQ(Act(kControllerDevices[0], kForceBusOff, Payload()), 0);
  EXPECT_EQ(Can_Virtual.State(0), CAN_HWP_EVENT_STOPPED);
  Can_MainFunction_BusOff();
  EXPECT_EQ(Calls("BusOff").size(), 1u);
  EXPECT_EQ(yields, 0u);

  woboSystemClock.Auto();
  canfake::SetRaiseHook(nullptr);
  canfake::SetYieldHook(&WorkerPass);
}

TEST_F(CanTest, WriteChecksAndControllersThatAreNotRunning) {
  uint8_t data[9] = {};
  struct Case {
    Can_HwHandleType hth;
    bool nullPdu;
    bool nullSdu;
    uint8_t length;
    uint8_t error;
  } cases[] = {
      {10, false, false, 8, CAN_E_PARAM_HANDLE},  // a receive object
      {96, false, false, 8, CAN_E_PARAM_HANDLE},  // beyond the map
      {50, true, false, 8, CAN_E_PARAM_POINTER},
      {50, false, true, 8, CAN_E_PARAM_POINTER},
      {50, false, false, 9, CAN_E_PARAM_DLC},
  };
  Start(0);
  for (const auto& c : cases) {
    canfake::Clear();
    Can_PduType pdu = Pdu(c.nullSdu ? nullptr : data, 0x10, 1, c.length);
    EXPECT_EQ(Can_Write(c.hth, c.nullPdu ? nullptr : &pdu), CAN_NOT_OK);
    ASSERT_EQ(DetCalls().size(), 1u);
    EXPECT_EQ(DetCalls()[0].c, kSidWrite);
    EXPECT_EQ(DetCalls()[0].d, c.error);
    EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvWrite).empty());
  }
  WorkerPass();
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvTx).empty());

  // Written while stopped or sleeping: accepted and never confirmed.
  ASSERT_EQ(Can_SetControllerMode(0, CAN_T_STOP), CAN_OK);
  ASSERT_EQ(Can_SetControllerMode(2, CAN_T_SLEEP), CAN_OK);
  canfake::Clear();
  const Can_PduType ok = Pdu(data, 0x10, 1, 8);
  EXPECT_EQ(Can_Write(50, &ok), CAN_OK);
  EXPECT_EQ(Can_Write(64, &ok), CAN_OK);
  WorkerPass();
  Can_MainFunction_Write();
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvTx).empty());
  EXPECT_TRUE(canfake::RaisedOf(Dev(2), kEvTx).empty());
  EXPECT_TRUE(Calls("TxConf").empty());
}

TEST_F(CanTest, DropWritesKeepsTheBasicSoftwaresFramesButNotTheTools) {
  Start(0);
  ASSERT_EQ(Act(kControllerDevices[0], kDropWrites, Payload().U32(1)), 0);
  uint8_t data[8] = {9};
  const Can_PduType pdu = Pdu(data, 0x55, 4, 1);
  EXPECT_EQ(Can_Write(54, &pdu), CAN_OK);
  auto write = canfake::RaisedOf(Dev(0), kEvWrite);
  ASSERT_EQ(write.size(), 1u);
  EXPECT_EQ(write[0].U32(0), 1u);  // Api
  EXPECT_EQ(write[0].U32(4), 4u);  // Dropped
  WorkerPass();
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvTx).empty());

  // A tool's write goes out; without TxConfirmation it is not confirmed.
  canfake::Clear();
  EXPECT_EQ(Act(kControllerDevices[0], kInjectWrite, Payload().U32(0).U32(54).U32(6).U32(0x66).U32(2).Data({7, 8})),
            0);
  write = canfake::RaisedOf(Dev(0), kEvWrite);
  ASSERT_EQ(write.size(), 1u);
  EXPECT_EQ(write[0].U32(0), 2u);  // Action
  EXPECT_EQ(write[0].U32(4), 1u);  // Ok
  WorkerPass();
  const auto tx = canfake::RaisedOf(Dev(0), kEvTx);
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].U32(0), 2u);  // Action
  EXPECT_EQ(tx[0].U32(12), 0x66u);
  Can_MainFunction_Write();
  EXPECT_TRUE(Calls("TxConf").empty());

  // The handle decides the controller: a write injected on controller 0's
  // device with controller 1's handle shows on controller 1's device.
  Start(1);
  EXPECT_EQ(Act(kControllerDevices[0], kInjectWrite, Payload().U32(1).U32(52).U32(8).U32(0x77).U32(1).Data({1})), 0);
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvWrite).empty());
  ASSERT_EQ(canfake::RaisedOf(Dev(1), kEvWrite).size(), 1u);
  WorkerPass();
  Can_MainFunction_Write();
  ASSERT_EQ(Calls("TxConf").size(), 1u);
  EXPECT_EQ(Calls("TxConf")[0].a, 8u);
}

TEST_F(CanTest, ConfirmationMayWriteTheNextFrameFromInsideTheWriteMainFunction) {
  Start(0);
  static uint8_t data[8] = {};
  canfake::SetTxConfirmationHook([](PduIdType id) {
    if (id == 1) {
      const Can_PduType next = Pdu(data, 0x101, 2, 1);
      EXPECT_EQ(Can_Write(55, &next), CAN_OK);
    }
  });
  const Can_PduType first = Pdu(data, 0x100, 1, 1);
  ASSERT_EQ(Can_Write(55, &first), CAN_OK);
  WorkerPass();
  Can_MainFunction_Write();
  WorkerPass();
  Can_MainFunction_Write();
  std::vector<uint32_t> conf;
  for (auto& r : Calls("TxConf")) conf.push_back(r.a);
  EXPECT_EQ(conf, (std::vector<uint32_t>{1, 2}));
}

// ---- Reception ------------------------------------------------------------------------------

TEST_F(CanTest, FrameByIdentifierReachesItsReceiveObjectAndTheCanInterface) {
  Start(0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 0);
  const auto rx = canfake::RaisedOf(Dev(0), kEvRx);
  ASSERT_EQ(rx.size(), 1u);
  ASSERT_EQ(rx[0].payload.size(), 24u);
  EXPECT_EQ(rx[0].U32(0), 1u);  // Network
  EXPECT_EQ(rx[0].U32(4), 40u);
  EXPECT_EQ(rx[0].U32(8), 0x7E1u);
  EXPECT_EQ(rx[0].U32(12), 8u);
  EXPECT_EQ(FrameData(rx[0]), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(Calls("Rx").empty());
  Can_MainFunction_Read();
  const auto ind = Calls("Rx");
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].a, 40u);
  EXPECT_EQ(ind[0].b, 0x7E1u);
  EXPECT_EQ(ind[0].c, 8u);
  EXPECT_EQ(ind[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Extended frame; a BASIC object; a frame nobody accepts; a stopped controller.
  canfake::Clear();
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x100001CF | CAN_ID_EXTENDED_FLAG, 1, {0xAA}), 0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x4FF, 0), 0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E3, 1), 0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[1], 0x7E2, 1), 0);  // controller 1 is stopped
  EXPECT_EQ(RxHandles(kControllerDevices[0]), (std::vector<uint32_t>{10, 38}));
  EXPECT_TRUE(RxHandles(kControllerDevices[1]).empty());
  Can_MainFunction_Read();
  const auto ind2 = Calls("Rx");
  ASSERT_EQ(ind2.size(), 2u);
  EXPECT_EQ(ind2[0].a, 10u);
  EXPECT_EQ(ind2[0].b, 0x100001CFu | CAN_ID_EXTENDED_FLAG);
  EXPECT_EQ(ind2[1].a, 38u);
  EXPECT_EQ(ind2[1].b, 0x4FFu);
}

TEST_F(CanTest, SecondFrameInAFullMailboxIsLostAndReportedOnce) {
  Start(0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x333, 1, {1}), 0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x333, 1, {2}), 0);
  EXPECT_EQ(RxHandles(kControllerDevices[0]).size(), 2u);  // both raise Rx
  Can_MainFunction_Read();
  const auto ind = Calls("Rx");
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].data, std::vector<uint8_t>{1});  // the older frame
  ASSERT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(DetCalls()[0].c, kSidMainFunctionRead);
  EXPECT_EQ(DetCalls()[0].d, CAN_E_DATALOST);
  Can_MainFunction_Read();
  EXPECT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(Calls("Rx").size(), 1u);
}

// A frame another tool puts on the bus waits while its receive object holds
// a frame the driver has not read, behind earlier frames for that object;
// frames for other objects pass at once. Nothing is lost, in the order sent.
TEST_F(CanTest, BusFramesWaitForTheirReceiveObjectInsteadOfOverrunningIt) {
  Start(0);
  for (uint8_t n : {1, 2, 3}) ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x7E1, 1, {n}), 0);
  ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x4FF, 1, {9}), 0);
  EXPECT_EQ(canfake::RaisedOf(Dev(0), 6).size(), 4u);  // "BusFrame": each is on the bus at once
  EXPECT_EQ(RxHandles(kControllerDevices[0]), (std::vector<uint32_t>{40, 38}));
  std::vector<std::pair<uint32_t, uint8_t>> indicated;
  for (int pass = 0; pass < 4; ++pass) {
    canfake::Clear();
    Can_MainFunction_Read();
    for (auto& r : Calls("Rx")) indicated.emplace_back(r.a, r.data.at(0));
    indicated.emplace_back(0, 0);  // end of the pass
  }
  using P = std::pair<uint32_t, uint8_t>;
  EXPECT_EQ(indicated, (std::vector<P>{{38, 9}, {40, 1}, {0, 0}, {40, 2}, {0, 0}, {40, 3}, {0, 0}, {0, 0}}));
  EXPECT_TRUE(DetCalls().empty());

  // A tool's "ReceiveCanFrame" keeps the one-mailbox overrun (the test above);
  // a stopped controller drops what waited for it.
  canfake::Clear();
  ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x7E1, 1, {4}), 0);
  ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x7E1, 1, {5}), 0);
  ASSERT_EQ(Can_SetControllerMode(0, CAN_T_STOP), CAN_OK);
  Can_MainFunction_Read();
  Can_MainFunction_Read();
  ASSERT_EQ(Calls("Rx").size(), 1u);
  EXPECT_EQ(Calls("Rx")[0].data, std::vector<uint8_t>{4});
  EXPECT_TRUE(DetCalls().empty());
}

// "ReceiveCanFrame" with its wait byte set goes the bus frames' way, in one
// queue with them, and raises no BusFrame event; its length is checked as
// theirs is.
TEST_F(CanTest, AReceiveCanFrameThatWaitsQueuesWithTheBusFrames) {
  Start(0);
  ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x7E1, 1, {1}), 0);
  ASSERT_EQ(Act(kControllerDevices[0], kReceiveCanFrame, ReceiveCanFramePayload(0x7E1, 1, {2}, 1)), 0);
  ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x7E1, 1, {3}), 0);
  ASSERT_EQ(Act(kControllerDevices[0], kReceiveCanFrame, ReceiveCanFramePayload(0x7E1, 1, {4}, 1)), 0);
  EXPECT_NE(Act(kControllerDevices[0], kReceiveCanFrame, ReceiveCanFramePayload(0x7E1, 9, {5}, 1)), 0);
  EXPECT_EQ(canfake::RaisedOf(Dev(0), 6).size(), 2u);
  std::vector<uint8_t> indicated;
  for (int pass = 0; pass < 5; ++pass) {
    canfake::Clear();
    Can_MainFunction_Read();
    for (auto& r : Calls("Rx")) indicated.push_back(r.data.at(0));
  }
  EXPECT_EQ(indicated, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(DetCalls().empty());
}

namespace {

// The "LostFrames" count of a controller device.
uint32_t LostFrames(int controller) {
  std::vector<uint8_t> out;
  EXPECT_EQ(canfake::Poll(Dev(controller), kEvLostFrames, out), 0);
  EXPECT_EQ(out.size(), 4u);
  if (out.size() != 4u) return 0;
  uint32_t n = 0;
  std::memcpy(&n, out.data(), sizeof n);
  return n;
}

// Read passes until nothing more is indicated: per pass, the handles and
// first two data bytes of the frames the driver indicated.
using Indicated = std::vector<std::vector<std::tuple<uint32_t, uint8_t, uint8_t>>>;
Indicated ReadUntilQuiet() {
  Indicated passes;
  for (;;) {
    canfake::Clear();
    Can_MainFunction_Read();
    std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> pass;
    for (auto& r : Calls("Rx")) pass.emplace_back(r.a, r.data.at(0), r.data.at(1));
    if (pass.empty()) return passes;
    passes.push_back(pass);
  }
}

}  // namespace

// One identifier flooded far past what its object may keep waiting (more
// than a thousand frames, a flooder between two read passes) beside a
// tester's frames for another object: the tester's arrive one per read
// pass from the first pass on, in order, none lost; the flooded object
// overruns as a mailbox, keeping its newest frames in order, and counts
// what it dropped.
TEST_F(CanTest, AFloodedObjectOverrunsAloneWhileAnotherObjectsFramesKeepTheirOrder) {
  Start(0);
  const uint32_t lostBefore = LostFrames(0);
  constexpr unsigned kFlood = 1100;
  constexpr unsigned kTester = 8;  // a first frame's worth and seven more, as a multi-frame request
  unsigned sent = 0;
  for (unsigned n = 0; n < kFlood; ++n) {
    ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x2A1, 2, {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)}),
              0);
    if (n >= kFlood - kTester && sent < kTester) {
      ASSERT_EQ(ReceiveBusFrame(kControllerDevices[0], 0x740, 2, {0xAA, static_cast<uint8_t>(sent++)}), 0);
    }
  }
  const Indicated passes = ReadUntilQuiet();
  std::vector<uint8_t> tester;
  std::vector<unsigned> flooded;
  for (std::size_t pass = 0; pass < passes.size(); ++pass) {
    for (auto& [handle, b0, b1] : passes[pass]) {
      if (handle == 32u) {
        EXPECT_EQ(static_cast<std::size_t>(b1), pass) << "the tester's frame " << int(b1) << " read in pass " << pass;
        tester.push_back(b1);
      } else {
        ASSERT_EQ(handle, 12u);
        flooded.push_back(static_cast<unsigned>(b0 << 8 | b1));
      }
    }
  }
  EXPECT_EQ(tester, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The first frame went into the empty mailbox; then each time the queue
  // held its bound, the frames waiting were dropped for the new one.
  const unsigned bound = CanControllerDevice::kMaxWaitingPerObject;
  const unsigned kept = (kFlood - 1) % bound == 0 ? bound : (kFlood - 1) % bound;
  std::vector<unsigned> expected{0};
  for (unsigned n = kFlood - kept; n < kFlood; ++n) expected.push_back(n);
  EXPECT_EQ(flooded, expected);
  EXPECT_EQ(LostFrames(0) - lostBefore, kFlood - 1 - kept);
  EXPECT_TRUE(DetCalls().empty());  // no mailbox overran
}

// Each receive object keeps up to its bound waiting behind its unread
// mailbox, whatever its filter and controller: all of them arrive, in
// order, one per read pass. One frame more drops the waiting ones and keeps
// the newest. A frame that two objects take waits in each object's queue.
struct BoundCase {
  const char* name;
  int controller;
  uint32_t id;
  std::vector<uint32_t> handles;
};

TEST_F(CanTest, EachReceiveObjectKeepsItsBoundWaitingAndOverrunsPastIt) {
  const BoundCase cases[] = {
      {"a tester's object on can0", 0, 0x740, {32}},
      {"a Com frame's object on can0", 0, 0x2A1, {12}},
      {"the same identifier on can1", 1, 0x2A1, {24}},
      {"a 29-bit object on the J1939 controller", 2, 0x10C7 | CAN_ID_EXTENDED_FLAG, {47}},
      {"a range filter", 0, 0x4FF, {38}},
      {"an identifier two objects take", 0, 0x518, {30, 46}},
  };
  const unsigned bound = CanControllerDevice::kMaxWaitingPerObject;
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(static_cast<uint8_t>(c.controller));
    const uint32_t lostBefore = LostFrames(c.controller);
    for (unsigned n = 0; n <= bound; ++n) {
      ASSERT_EQ(ReceiveBusFrame(kControllerDevices[c.controller], c.id, 2, {0, static_cast<uint8_t>(n)}), 0);
    }
    Indicated passes = ReadUntilQuiet();
    ASSERT_EQ(passes.size(), bound + 1);
    for (unsigned pass = 0; pass <= bound; ++pass) {
      std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> expected;
      for (uint32_t h : c.handles) expected.emplace_back(h, 0, static_cast<uint8_t>(pass));
      EXPECT_EQ(passes[pass], expected) << "pass " << pass;
    }
    EXPECT_EQ(LostFrames(c.controller), lostBefore);

    // One past the bound: the newest is kept, after the mailbox's frame.
    for (unsigned n = 0; n <= bound + 1; ++n) {
      ASSERT_EQ(ReceiveBusFrame(kControllerDevices[c.controller], c.id, 2, {1, static_cast<uint8_t>(n)}), 0);
    }
    passes = ReadUntilQuiet();
    ASSERT_EQ(passes.size(), 2u);
    for (unsigned pass = 0; pass < 2; ++pass) {
      std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> expected;
      for (uint32_t h : c.handles) expected.emplace_back(h, 1, static_cast<uint8_t>(pass == 0 ? 0 : bound + 1));
      EXPECT_EQ(passes[pass], expected);
    }
    EXPECT_EQ(LostFrames(c.controller) - lostBefore, bound * c.handles.size());
    EXPECT_TRUE(DetCalls().empty());
    ASSERT_EQ(Can_SetControllerMode(static_cast<uint8_t>(c.controller), CAN_T_STOP), CAN_OK);
    WorkerPass();
    Drain();
  }
}

TEST_F(CanTest, DropReceivesStopsNetworkFramesButNotInjectedOnes) {
  Start(0);
  ASSERT_EQ(Act(kControllerDevices[0], kDropReceives, Payload().U32(1)), 0);
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 1, {1}), 0);
  EXPECT_EQ(RxHandles(kControllerDevices[0]), std::vector<uint32_t>{40});
  Can_MainFunction_Read();
  EXPECT_TRUE(Calls("Rx").empty());

  // "InjectRx" bypasses filters and the setting, with source Action; the
  // handle alone picks the mailbox, even one of another controller.
  canfake::Clear();
  ASSERT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(40).U32(0x7E1).U32(2).Data({5, 6})), 0);
  ASSERT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(22).U32(0x29F).U32(1).Data({7})), 0);
  const auto rx = canfake::RaisedOf(Dev(0), kEvRx);
  ASSERT_EQ(rx.size(), 2u);
  EXPECT_EQ(rx[0].U32(0), 2u);  // Action
  // Each record shows its own frame only: no byte of the one before.
  EXPECT_EQ(FrameData(rx[0]), (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rx[1].U32(4), 22u);
  EXPECT_EQ(rx[1].U32(8), 0x29Fu);
  EXPECT_EQ(rx[1].U32(12), 1u);
  EXPECT_EQ(FrameData(rx[1]), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0}));
  Can_MainFunction_Read();
  const auto ind = Calls("Rx");
  ASSERT_EQ(ind.size(), 2u);
  EXPECT_EQ(ind[0].a, 22u);
  EXPECT_EQ(ind[1].a, 40u);
  EXPECT_EQ(ind[1].data, (std::vector<uint8_t>{5, 6}));
}

TEST_F(CanTest, ToolPayloadsThatNameNothingAreAnswered3AndCopyNothing) {
  Start(0);
  // DLC above 8, by identifier and into a receive object.
  EXPECT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 9), 3);
  EXPECT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 255), 3);
  EXPECT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(40).U32(0x7E1).U32(9).Data({})), 3);
  // Object indexes that are not receive objects.
  EXPECT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(50).U32(0x7E1).U32(1).Data({})), 3);
  EXPECT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(70000).U32(0x7E1).U32(1).Data({})), 3);
  // A payload too short to hold the fixed fields.
  EXPECT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(40)), 3);
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvRx).empty());
  Can_MainFunction_Read();
  EXPECT_TRUE(Calls("Rx").empty());

  // A write with a length above 8 (also one whose low byte is small) or a
  // handle that is not a transmit object: the driver's checks report to the
  // "DET" event only, and the action is answered 3.
  EXPECT_EQ(Act(kControllerDevices[0], kInjectWrite, Payload().U32(1).U32(50).U32(1).U32(0x10).U32(9).Data({})), 3);
  EXPECT_EQ(LastDetEvent(), (std::vector<uint32_t>{0, kSidWrite + 1, CAN_E_PARAM_DLC}));
  EXPECT_EQ(Act(kControllerDevices[0], kInjectWrite, Payload().U32(1).U32(50).U32(1).U32(0x10).U32(0x105).Data({})),
            3);
  EXPECT_EQ(Act(kControllerDevices[0], kInjectWrite, Payload().U32(1).U32(10).U32(1).U32(0x10).U32(1).Data({})), 3);
  EXPECT_EQ(LastDetEvent(), (std::vector<uint32_t>{0, kSidWrite + 1, CAN_E_PARAM_HANDLE}));
  EXPECT_TRUE(DetCalls().empty());
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvWrite).empty());
  WorkerPass();
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvTx).empty());
}

// The receive objects as the configuration lists them, written down here
// once more, and the filter rule applied to them.
struct ModelObject {
  uint32_t handle;
  bool basic;
  bool extended;
  uint32_t id;
  uint32_t mask;
};

const std::vector<ModelObject> kModel[3] = {
    {{3, false, false, 0xFA, 0x7FF},     {4, false, false, 0xFB, 0x7FF},   {5, false, false, 0xFC, 0x7FF},
     {6, false, false, 0xFD, 0x7FF},     {7, false, false, 0x1CC, 0x7FF},  {8, false, false, 0x1CD, 0x7FF},
     {9, false, false, 0x1CE, 0x7FF},    {10, false, true, 0x100001CF, 0x1FFFFFFF},
     {11, false, false, 0x29E, 0x7FF},   {12, false, false, 0x2A1, 0x7FF}, {13, false, false, 0x2BC, 0x7FF},
     {14, false, false, 0x2BD, 0x7FF},   {15, false, false, 0x7B, 0x7FF},  {16, false, false, 0x7C, 0x7FF},
     {17, false, false, 0x125, 0x7FF},   {18, false, false, 0x126, 0x7FF}, {19, false, false, 0x68, 0x7FF},
     {20, false, false, 0x128, 0x7FF},   {21, false, true, 0x1A4, 0x1FFFFFFF},
     {30, false, false, 0x518, 0x7FF},   {31, false, false, 0x50D, 0x7FF}, {32, false, false, 0x740, 0x7FF},
     {33, false, false, 0x741, 0x7FF},   {34, false, false, 0x742, 0x7FF}, {35, false, false, 0x743, 0x7FF},
     {37, false, false, 0x780, 0x7FF},   {38, true, false, 0x480, 0x700},  {39, false, false, 0x630, 0},
     {40, false, false, 0x7E1, 0},       {46, true, false, 0x581, 0x700},  {49, false, false, 0x333, 0x7FF}},
    {{22, false, false, 0x29F, 0x7FF},
     {23, false, false, 0x2A0, 0x7FF},
     {24, false, false, 0x2A1, 0x7FF},
     {25, false, false, 0x2AB, 0x7FF},
     {26, false, false, 0x2A8, 0x7FF},
     {27, false, false, 0x2A9, 0x7FF},
     {28, false, false, 0x2BE, 0x7FF},
     {29, false, false, 0x2BF, 0x7FF},
     {36, false, false, 0x667, 0},
     {41, false, false, 0x7E2, 0},
     {42, true, false, 0x480, 0x700},
     {43, false, false, 0x41B, 0x7FF},
     {44, false, false, 0x41D, 0x7FF},
     {45, false, false, 0x41F, 0x7FF}},
    {{0, true, true, 0xEC0001, 0xEC0000},
     {1, false, true, 0xEA0001, 0},
     {2, false, true, 0xE80001, 0},
     {47, false, true, 0x10C7, 0},
     {48, false, true, 0x10C8, 0}},
};

std::vector<uint32_t> ModelHandles(int controller, uint32_t frameId) {
  const bool extended = (frameId & 0x80000000u) != 0;
  const uint32_t bare = frameId & 0x7FFFFFFFu;
  std::vector<uint32_t> out;
  for (const auto& o : kModel[controller]) {
    if (o.extended != extended) continue;
    const bool hit = o.basic ? ((o.id ^ bare) & o.mask) == 0 : o.id == bare;
    if (hit) out.push_back(o.handle);
  }
  return out;
}

TEST_F(CanTest, AcceptanceFiltersOverEveryStandardIdentifierMatchTheModel) {
  for (uint8_t c = 0; c < 3; ++c) Start(c);
  unsigned accepted = 0;
  for (int c = 0; c < 3; ++c) {
    for (uint32_t id = 0; id < 2048; ++id) {
      canfake::Clear();
      ASSERT_EQ(ReceiveCanFrame(kControllerDevices[c], id, 0), 0);
      const auto got = RxHandles(kControllerDevices[c]);
      ASSERT_EQ(got, ModelHandles(c, id)) << "controller " << c << " id 0x" << std::hex << id;
      accepted += got.empty() ? 0u : 1u;
    }
  }
  // 0x400-0x4FF (BASIC 38 and 42 on both controllers) and 0x500-0x5FF on
  // controller 0 among them: the table is not trivially empty.
  EXPECT_GT(accepted, 600u);
  for (const uint32_t id : {0xEC0001u, 0xFFFFFFu, 0xEC1234u, 0x6C0001u, 0xEA0001u, 0xEA0002u, 0x10C7u, 0x1FEC0000u}) {
    canfake::Clear();
    ASSERT_EQ(ReceiveCanFrame(kControllerDevices[2], id | CAN_ID_EXTENDED_FLAG, 0), 0);
    EXPECT_EQ(RxHandles(kControllerDevices[2]), ModelHandles(2, id | 0x80000000u)) << std::hex << id;
  }
  canfake::Clear();
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[2], 0xEC0001, 0), 0);  // standard frame, extended objects
  EXPECT_TRUE(RxHandles(kControllerDevices[2]).empty());
  Can_MainFunction_Read();
}

// ---- Bus-off and wake-up ----------------------------------------------------------------------

TEST_F(CanTest, ForcedBusOffStopsARunningControllerAndIsIndicated) {
  ASSERT_EQ(Act(kControllerDevices[0], kForceBusOff, Payload()), 0);  // stopped: no effect now
  WorkerPass();
  Start(0);  // the start's state change clears the request
  WorkerPass();
  EXPECT_EQ(Can_Virtual.State(0), CAN_HWP_EVENT_RUNNING);
  Can_MainFunction_BusOff();
  EXPECT_TRUE(Calls("BusOff").empty());

  ASSERT_EQ(Act(kControllerDevices[0], kForceBusOff, Payload()), 0);
  WorkerPass();
  EXPECT_EQ(Can_Virtual.State(0), CAN_HWP_EVENT_STOPPED);
  const auto state = canfake::RaisedOf(Dev(0), kEvState);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].U32(0), CAN_EVENTSTATE_STOPPED);
  Can_MainFunction_BusOff();
  Can_MainFunction_Mode();
  ASSERT_EQ(Calls("BusOff").size(), 1u);
  EXPECT_EQ(Calls("BusOff")[0].a, 0u);
  EXPECT_TRUE(Calls("Mode").empty());  // no STOPPED up-call for a bus-off
  EXPECT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_OK);  // and it can start again
}

TEST_F(CanTest, SleepingControllerWakesOnAFrameOrOnRequest) {
  ASSERT_EQ(Can_SetControllerMode(0, CAN_T_SLEEP), CAN_OK);
  EXPECT_EQ(Can_CheckWakeup_helper(0), CAN_NOT_OK);
  canfake::Clear();
  ASSERT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 1, {1}), 0);
  EXPECT_TRUE(canfake::RaisedOf(Dev(0), kEvRx).empty());  // not received
  EXPECT_EQ(Can_Virtual.State(0), CAN_HWP_EVENT_STOPPED);
  EXPECT_TRUE(Can_ChannelHw[0]->CausedWakeup());
  EXPECT_EQ(Can_CheckWakeup_helper(0), CAN_OK);
  const auto state = canfake::RaisedOf(Dev(0), kEvState);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].U32(0), CAN_EVENTSTATE_STOPPED);
  Can_MainFunction_Read();
  EXPECT_TRUE(Calls("Rx").empty());

  ASSERT_EQ(Can_SetControllerMode(0, CAN_T_SLEEP), CAN_OK);
  EXPECT_FALSE(Can_ChannelHw[0]->CausedWakeup());
  ASSERT_EQ(Act(kControllerDevices[0], kForceWakeup, Payload()), 0);
  WorkerPass();
  EXPECT_EQ(Can_Virtual.State(0), CAN_HWP_EVENT_STOPPED);
  EXPECT_EQ(Can_CheckWakeup_helper(0), CAN_OK);
  EXPECT_EQ(Can_ChannelState[0].state, CAN_HWP_EVENT_STOPPED);
  EXPECT_TRUE(Can_ChannelState[0].wakeup);
  Can_MainFunction_Wakeup();
  EXPECT_FALSE(Can_ChannelState[0].wakeup);
}

namespace {

// Controller 1 with its bus-off and wake-up processed by interrupt, the others
// polled as in this ECU; the driver uses it while the object lives.
class InterruptConfig {
 public:
  InterruptConfig() : saved_(Can_CurrentConfigData) {
    for (uint32_t i = 0; i < 3; ++i) controllers_[i] = Can_ConfigData.Controllers[i];
    controllers_[1].BusoffProcessing = CAN_INTERRUPT;
    controllers_[1].WakeupProcessing = CAN_INTERRUPT;
    config_ = Can_ConfigData;
    config_.Controllers = controllers_;
    Can_CurrentConfigData = &config_;
  }
  ~InterruptConfig() { Can_CurrentConfigData = saved_; }

 private:
  const Can_ConfigType* saved_;
  Can_ControllerConfigType controllers_[3];
  Can_ConfigType config_;
};

void SetFlags() {
  for (uint8_t c = 0; c < 3; ++c) {
    Can_ChannelState[c].busoff = true;
    Can_ChannelState[c].wakeup = true;
  }
}

std::vector<uint32_t> BusOffReports() {
  std::vector<uint32_t> out;
  for (const auto& call : Calls("BusOff")) out.push_back(call.a);
  return out;
}

}  // namespace

TEST_F(CanTest, InterruptEntryTakesEveryFlagButReportsOnlyItsControllers) {
  InterruptConfig config;
  SetFlags();
  Os_Entry_Can_IrqHandler();
  EXPECT_EQ(BusOffReports(), std::vector<uint32_t>{1});
  for (uint8_t c = 0; c < 3; ++c) {
    EXPECT_FALSE(Can_ChannelState[c].busoff) << int(c);
    EXPECT_FALSE(Can_ChannelState[c].wakeup) << int(c);
  }
  // A polling pass reports every controller's bus-off, whatever its processing.
  canfake::Clear();
  SetFlags();
  Can_MainFunction_BusOff();
  Can_MainFunction_Wakeup();
  EXPECT_EQ(BusOffReports(), (std::vector<uint32_t>{0, 1, 2}));
  for (uint8_t c = 0; c < 3; ++c) EXPECT_FALSE(Can_ChannelState[c].wakeup) << int(c);
  EXPECT_TRUE(DetCalls().empty());
}

TEST_F(CanTest, InterruptDisablingNestsAndAnUnmatchedEnableChangesNothing) {
  InterruptConfig config;
  auto interruptReports = [] {
    canfake::Clear();
    Can_ChannelState[1].busoff = true;
    Os_Entry_Can_IrqHandler();
    return BusOffReports().size();
  };
  Can_EnableControllerInterrupts(1);  // no disable before it
  EXPECT_EQ(Can_ChannelState[1].disableinterruptcount, 0u);
  Can_DisableControllerInterrupts(1);
  EXPECT_EQ(interruptReports(), 0u) << "one disable holds the interrupt work";
  Can_DisableControllerInterrupts(1);
  Can_EnableControllerInterrupts(1);
  EXPECT_EQ(Can_ChannelState[1].disableinterruptcount, 1u);
  EXPECT_EQ(interruptReports(), 0u) << "still disabled once";
  Can_ChannelState[1].busoff = true;
  Can_EnableControllerInterrupts(1);  // the last enable drops what came meanwhile
  EXPECT_EQ(Can_ChannelState[1].disableinterruptcount, 0u);
  EXPECT_FALSE(Can_ChannelState[1].busoff);
  EXPECT_EQ(interruptReports(), 1u);
  EXPECT_TRUE(DetCalls().empty());
}

// ---- Baud rate ----------------------------------------------------------------------------------

TEST_F(CanTest, BaudrateServices) {
  EXPECT_EQ(Can_SetBaudrate(0, 1), E_OK);
  EXPECT_EQ(Can_Virtual.Baudrate(0), 1000u);
  EXPECT_EQ(Can_ChangeBaudrate(0, 500), E_OK);
  EXPECT_EQ(Can_Virtual.Baudrate(0), 500u);
  EXPECT_EQ(Can_CheckBaudrate(0, 1000), E_OK);
  EXPECT_TRUE(DetCalls().empty());

  struct Case {
    std::function<Std_ReturnType()> call;
    uint8_t api;
    uint8_t error;
  } cases[] = {
      {[] { return Can_CheckBaudrate(2, 1000); }, kSidCheckBaudrate, CAN_E_PARAM_BAUDRATE},
      {[] { return Can_SetBaudrate(2, 1); }, kSidSetBaudrate, CAN_E_PARAM_BAUDRATE},
      {[] { return Can_ChangeBaudrate(9, 500); }, kSidChangeBaudrate, CAN_E_PARAM_CONTROLLER},
      {[] {
         Can_InitController(0, nullptr);
         return static_cast<Std_ReturnType>(E_NOT_OK);
       },
       kSidInitController, CAN_E_PARAM_POINTER},
  };
  for (auto& c : cases) {
    canfake::Clear();
    EXPECT_EQ(c.call(), E_NOT_OK);
    ASSERT_EQ(DetCalls().size(), 1u);
    EXPECT_EQ(DetCalls()[0].c, c.api);
    EXPECT_EQ(DetCalls()[0].d, c.error);
  }
  Start(0);
  EXPECT_EQ(Can_ChangeBaudrate(0, 1000), E_NOT_OK);
  ASSERT_EQ(DetCalls().size(), 1u);
  EXPECT_EQ(DetCalls()[0].d, CAN_E_TRANSITION);
  EXPECT_EQ(Can_Virtual.Baudrate(0), 500u);
}
