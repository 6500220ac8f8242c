// The FlexRay driver with the virtual cluster and its devices, driven through
// the services, the helpers as the devices call them, and tool actions. The
// cluster clock is ticked by the tests on a wall clock they set. The driver
// and the cluster cannot be taken back to before Fr_Init: the cases before
// it and right after it run in processes of their own, the online ones
// share one initialisation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeVm.h"
#include "FrDevice.h"
#include "FrFakes.h"
#include "Fr_Implementation.h"
#include "Fr_Virtual.h"
#include "OwnProcess.h"

namespace {

// Controller device events and actions, and the driver device's events, by position.
enum : woboEventID { kEvPoc = 1, kEvParent = 2, kEvWrite = 3, kEvTx = 4, kEvRx = 5, kEvHw = 6, kEvSync = 7 };
enum : woboEventID { kEvDet = 1, kEvDem = 2 };
enum : woboActionID {
  kDropWrites = 1,
  kDropReceives = 2,
  kInjectWrite = 3,
  kInjectRx = 4,
  kInjectPocState = 5,
  kInjectHwState = 6,
  kSync = 7
};
// "PocState" values.
enum : uint32_t { kConfig = 1, kReady = 2, kStartup = 3, kNormalActive = 5, kNormalPassive = 6, kHalt = 7 };

uint32_t g_nowMs = 1000;
bool g_directed = true;
uint32 Now() { return g_nowMs; }
bool Directed() { return g_directed; }

woboDevID Ctrl() { return fakevm::IdOf("KEL_FlexRay"); }
woboDevID Drv() { return fakevm::IdOf("Fr"); }

std::vector<fakevm::Raised> Raised(woboEventID ev) { return fakevm::RaisedOf(Ctrl(), ev); }

std::vector<uint32_t> Words(const fakevm::Raised& r, unsigned n) {
  std::vector<uint32_t> w;
  for (unsigned i = 0; i < n; ++i) w.push_back(r.Word(i));
  return w;
}

// The frame bytes after the words of a Write (4 words) or Tx/Rx (3 words) record.
std::vector<uint8_t> Data(const fakevm::Raised& r, unsigned words) {
  return std::vector<uint8_t>(r.payload.begin() + 4 * words, r.payload.end());
}

std::vector<uint32_t> RxLpdus() {
  std::vector<uint32_t> out;
  for (const auto& r : Raised(kEvRx)) out.push_back(r.Word(1));
  return out;
}

// The driver device's last "DET": CtrlId, Instance, API, Error.
std::vector<uint32_t> LastDet() {
  auto raised = fakevm::RaisedOf(Drv(), kEvDet);
  return raised.empty() ? std::vector<uint32_t>{} : Words(raised.back(), 4);
}

struct Payload {
  std::vector<uint8_t> bytes;
  Payload& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Payload& Fill(uint8_t value, std::size_t n) {
    bytes.insert(bytes.end(), n, value);
    return *this;
  }
};

woboErrType Act(woboActionID id, const Payload& p) {
  return fakevm::ToolAction(Ctrl(), id, p.bytes.data(), p.bytes.size());
}

// A frame written by a tool: LPdu, Length, the data bytes.
woboErrType InjectWrite(uint32_t lpdu, uint32_t length, uint8_t value, std::size_t dataBytes) {
  return Act(kInjectWrite, Payload().U32(lpdu).U32(length).Fill(value, dataBytes));
}

woboErrType InjectRx(uint32_t lpdu, uint32_t length, uint8_t value, std::size_t dataBytes, uint32_t preamble = 0) {
  return Act(kInjectRx, Payload().U32(lpdu).U32(preamble).U32(length).Fill(value, dataBytes));
}

void Tick(unsigned n = 1) {
  for (unsigned i = 0; i < n; ++i) Fr_Virtual.ProcessFrClock();
}

const FrGlobalTimeType& Clock() { return *Fr_Virtual.ClusterTime(0); }

// Processed ticks since the cluster count was last reset (modulo 320).
unsigned Position() { return Clock().cycle * 5u + Clock().tick; }

// From a reset count to the first tick of a cycle.
void ToCycle(unsigned cycle) {
  Fr_ResetClock_Internal();
  Tick(5 * cycle);
  ASSERT_EQ(Clock().cycle, cycle);
  ASSERT_EQ(Clock().tick, 0u);
}

void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::size_t n = fakevm::DeviceCount();
  for (std::size_t i = 0; i < n; ++i) (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
  Fr_Virtual.SetClockSources(&Now, &Directed);
  frfake::Clear();
  Fr_Init(nullptr);
}

}  // namespace

// ---- Before Fr_Init ---------------------------------------------------------------------

TEST(FrBeforeInit, AnotherConfigurationIsRefusedAndServicesReportNotInitialised) {
  if (!unittest::InOwnProcess()) return;
  const std::size_t n = fakevm::DeviceCount();
  for (std::size_t i = 0; i < n; ++i) (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
  ASSERT_EQ(Fr_CurrentConfigData, nullptr) << "runs before any Fr_Init";
  frfake::Clear();

  Fr_ConfigType other = Fr_ConfigData;
  Fr_Init(&other);
  EXPECT_EQ(Fr_CurrentConfigData, nullptr);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 1, 2}));
  Fr_POCStatusType status{};
  EXPECT_EQ(Fr_ControllerInit(0), E_NOT_OK);
  EXPECT_EQ(Fr_GetPOCStatus(0, &status), E_NOT_OK);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 10, 7}));
  EXPECT_EQ(frfake::DetReports(), (std::vector<frfake::Report>{{81, 0, FR_SID_INIT, FR_E_INV_POINTER},
                                                               {81, 0, FR_SID_CONTROLLER_INIT, FR_E_NOT_INITIALIZED},
                                                               {81, 0, FR_SID_GET_POC_STATUS, FR_E_NOT_INITIALIZED}}));

  // Tool actions find no driver: nothing changes and no event is raised.
  fakevm::ClearRecords();
  EXPECT_EQ(Act(kInjectPocState, Payload().U32(0)), 0);
  EXPECT_EQ(Act(kSync, Payload().U32(1)), 0);
  EXPECT_TRUE(fakevm::RaisedOf(Ctrl()).empty());
}

// ---- Right after Fr_Init -----------------------------------------------------------------

TEST(FrAfterInit, ControllerIsConfiguredAndIgnoresForcedStatesUntilItsInit) {
  if (!unittest::InOwnProcess()) return;
  InitOnce();
  ASSERT_EQ(Fr_CurrentConfigData, &Fr_ConfigData);
  EXPECT_LT(Drv(), Ctrl());  // the driver device registers first

  std::vector<uint8_t> out;
  ASSERT_EQ(fakevm::ToolPoll(Ctrl(), kEvParent, nullptr, 0, out), 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{static_cast<uint8_t>(Drv()), static_cast<uint8_t>(Drv() >> 8)}));
  ASSERT_EQ(fakevm::ToolPoll(Ctrl(), kEvHw, nullptr, 0, out), 0);
  ASSERT_EQ(out.size(), 4u + sizeof "VirtualFr0");
  EXPECT_EQ(fakevm::AsU32(out), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data() + 4), "VirtualFr0");
  ASSERT_FALSE(Raised(kEvHw).empty());

  Fr_POCStatusType s{};
  ASSERT_EQ(Fr_GetPOCStatus(0, &s), E_OK);
  EXPECT_EQ(s.State, FR_POCSTATE_CONFIG);
  EXPECT_EQ(s.SlotMode, FR_SLOTMODE_KEYSLOT);
  EXPECT_EQ(s.ColdstartNoise, TRUE);

  fakevm::ClearRecords();
  EXPECT_EQ(Act(kInjectPocState, Payload().U32(0)), 0);
  ASSERT_EQ(Fr_GetPOCStatus(0, &s), E_OK);
  EXPECT_EQ(s.State, FR_POCSTATE_CONFIG);
  EXPECT_TRUE(Raised(kEvPoc).empty());
  // The cluster clock runs only once a controller is initialised.
  EXPECT_FALSE(Clock().Initialized);

  EXPECT_EQ(Fr_ControllerInit(0), E_OK);
  std::vector<uint32_t> states;
  for (const auto& r : Raised(kEvPoc)) states.push_back(r.u32());
  EXPECT_EQ(states, (std::vector<uint32_t>{kConfig, kReady}));
  EXPECT_TRUE(Clock().Initialized);
}

// ---- Online --------------------------------------------------------------------------------

class FrTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitOnce(); }

  // Every test starts with the controller NORMAL_ACTIVE, synchronised, with
  // empty buffers and the count at cycle 0.
  void SetUp() override {
    fakevm::SetRaiseHook(nullptr);
    g_directed = true;
    ASSERT_EQ(Fr_SetHardwareState_Internal(0, FR_HARDWARE_STATE_NORMAL), E_OK);
    ASSERT_EQ(Fr_SetDropWrites_Internal(0, FALSE), E_OK);
    ASSERT_EQ(Fr_SetDropReceive_Internal(0, FALSE), E_OK);
    ASSERT_EQ(Fr_SetSynchronousFlag_Internal(0, TRUE), E_OK);
    ASSERT_EQ(Fr_ModifyHwStatusReg(0, TRUE), E_OK);
    ASSERT_EQ(Fr_ControllerInit(0), E_OK);
    ASSERT_EQ(Fr_StartCommunication(0), E_OK);
    Fr_ResetClock_Internal();
    frfake::Clear();
  }

  static std::vector<uint8_t> Receive(uint16 lpdu, Fr_RxLPduStatusType& status) {
    uint8 buffer[254] = {};
    uint8 length = 0xEE;
    status = 0xEE;
    EXPECT_EQ(Fr_ReceiveRxLPdu(0, lpdu, buffer, &status, &length), E_OK);
    return std::vector<uint8_t>(buffer, buffer + (length <= 254 ? length : 0));
  }
};

TEST_F(FrTest, StartCommunicationEndsActiveOrPassiveAsTheStatusRegisterSays) {
  for (const boolean active : {TRUE, FALSE}) {
    ASSERT_EQ(Fr_ModifyHwStatusReg(0, active), E_OK);
    ASSERT_EQ(Fr_ControllerInit(0), E_OK);
    fakevm::ClearRecords();
    ASSERT_EQ(Fr_StartCommunication(0), E_OK);
    std::vector<uint32_t> states;
    for (const auto& r : Raised(kEvPoc)) states.push_back(r.u32());
    EXPECT_EQ(states, (std::vector<uint32_t>{kStartup, active != FALSE ? kNormalActive : kNormalPassive}));
  }
  // Started already: the state check refuses a second start.
  EXPECT_EQ(Fr_StartCommunication(0), E_NOT_OK);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 3, 8}));
}

TEST_F(FrTest, CycleAdvancesEveryFiveDirectedTicksAndRepeatsEvery320) {
  EXPECT_EQ(Clock().CycleTimeinMs, 5u);
  for (unsigned i = 1; i <= 320; ++i) {
    Tick();
    ASSERT_EQ(Position(), i % 320) << "tick " << i;
  }
}

TEST_F(FrTest, OutsideDirectedModeTheClusterAdvancesOncePerWallClockMillisecond) {
  g_directed = false;
  g_nowMs = 5000;
  Tick();
  const unsigned start = Position();
  Tick();  // same millisecond
  EXPECT_EQ(Position(), start);
  g_nowMs = 5001;
  Tick();
  Tick();
  EXPECT_EQ(Position(), start + 1);
  g_directed = true;  // every directed tick counts, whatever the wall clock says
  Tick();
  Tick();
  EXPECT_EQ(Position(), start + 3);
}

TEST_F(FrTest, FrameWaitsForItsCycleThenReachesTheSendersMatchingReceiveLpdu) {
  ToCycle(1);
  uint8 data[42];
  for (int i = 0; i < 42; ++i) data[i] = static_cast<uint8>(i + 1);
  // LPdu 12 sends in even cycles (slot 9, repetition 2, base 0).
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, data, 42), E_OK);
  auto writes = Raised(kEvWrite);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Words(writes[0], 4), (std::vector<uint32_t>{1, 1, 12, 42}));  // Api, Ok
  EXPECT_EQ(Data(writes[0], 4), std::vector<uint8_t>(data, data + 42));
  Fr_TxLPduStatusType tx = FR_TRANSMITTED;
  ASSERT_EQ(Fr_CheckTxLPduStatus(0, 12, &tx), E_OK);
  EXPECT_EQ(tx, FR_NOT_TRANSMITTED);

  Tick(4);
  EXPECT_TRUE(Raised(kEvTx).empty());
  Tick();  // first tick of cycle 2
  auto txs = Raised(kEvTx);
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(Words(txs[0], 3), (std::vector<uint32_t>{1, 12, 42}));
  EXPECT_EQ(RxLpdus(), std::vector<uint32_t>{18});  // slot 9, every cycle
  EXPECT_EQ(Raised(kEvRx)[0].Word(0), 1u);          // Network: a service wrote it
  ASSERT_EQ(Fr_CheckTxLPduStatus(0, 12, &tx), E_OK);
  EXPECT_EQ(tx, FR_TRANSMITTED);

  Fr_RxLPduStatusType status;
  EXPECT_EQ(Receive(18, status), std::vector<uint8_t>(data, data + 42));
  EXPECT_EQ(status, FR_RECEIVED);
  EXPECT_TRUE(Receive(18, status).empty());
  EXPECT_EQ(status, FR_NOT_RECEIVED);
  Tick(10);
  EXPECT_EQ(Raised(kEvTx).size(), 1u);  // sent once
}

TEST_F(FrTest, NewerWriteReplacesAPendingOne) {
  ToCycle(1);
  const uint8 first[3] = {1, 1, 1};
  const uint8 second[5] = {2, 2, 2, 2, 2};
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, first, 3), E_OK);
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, second, 5), E_OK);
  Tick(5);
  auto txs = Raised(kEvTx);
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(Data(txs[0], 3), std::vector<uint8_t>(second, second + 5));
}

TEST_F(FrTest, CycleFilterPicksTheReceiveLpdusOfSlot7) {
  // LPdu 20 sends slot 7 in every cycle; slot 7 is received on LPdus 11
  // (repetition 2, base 0), 22 (4, 2), 24 (4, 3), 32 (4, 1) and 33 (4, 0).
  const std::vector<std::vector<uint32_t>> expected = {{11, 33}, {32}, {11, 22}, {24}};
  for (const unsigned base : {0u, 4u, 60u}) {
    for (unsigned k = 0; k < 4; ++k) {
      ToCycle(base + k);
      fakevm::ClearRecords();
      const uint8 data[2] = {static_cast<uint8>(base), static_cast<uint8>(k)};
      ASSERT_EQ(Fr_TransmitTxLPdu_helper(0, 20, data, 2, TRUE), E_OK);
      EXPECT_EQ(Raised(kEvTx).size(), 1u);  // due at once
      EXPECT_EQ(RxLpdus(), expected[k]) << "cycle " << base + k;
      for (const auto& r : Raised(kEvRx)) EXPECT_EQ(r.Word(0), 2u);  // Action: a tool wrote it
    }
  }
}

TEST_F(FrTest, DroppedReceptionsAreReportedButNotStored) {
  ASSERT_EQ(Act(kDropReceives, Payload().U32(1)), 0);
  const uint8 data[4] = {9, 8, 7, 6};
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, data, 4), E_OK);  // cycle 0: sent at once
  EXPECT_EQ(RxLpdus(), std::vector<uint32_t>{18});
  Fr_RxLPduStatusType status;
  EXPECT_TRUE(Receive(18, status).empty());
  EXPECT_EQ(status, FR_NOT_RECEIVED);
}

TEST_F(FrTest, DroppedWritesAreServiceWritesOnly) {
  ASSERT_EQ(Act(kDropWrites, Payload().U32(1)), 0);
  const uint8 data[4] = {1, 2, 3, 4};
  EXPECT_EQ(Fr_TransmitTxLPdu(0, 20, data, 4), E_OK);
  ASSERT_EQ(Raised(kEvWrite).size(), 1u);
  EXPECT_EQ(Words(Raised(kEvWrite)[0], 2), (std::vector<uint32_t>{1, 3}));  // Api, Dropped
  EXPECT_TRUE(Raised(kEvTx).empty());

  fakevm::ClearRecords();
  EXPECT_EQ(InjectWrite(20, 4, 0x55, 4), 0);
  ASSERT_EQ(Raised(kEvWrite).size(), 1u);
  EXPECT_EQ(Words(Raised(kEvWrite)[0], 2), (std::vector<uint32_t>{2, 1}));  // Action, Ok
  EXPECT_EQ(Raised(kEvTx).size(), 1u);
}

TEST_F(FrTest, OutOfSyncWritesAreNotOkAndGlobalTimeIsRefusedSilently) {
  ASSERT_EQ(Act(kSync, Payload().U32(1)), 0);
  ASSERT_FALSE(Raised(kEvSync).empty());
  EXPECT_EQ(Raised(kEvSync).back().u32(), 1u);  // "False"

  const uint8 data[4] = {1, 2, 3, 4};
  EXPECT_EQ(Fr_TransmitTxLPdu(0, 20, data, 4), E_OK);
  ASSERT_EQ(Raised(kEvWrite).size(), 1u);
  EXPECT_EQ(Raised(kEvWrite)[0].Word(1), 2u);  // NotOk
  EXPECT_TRUE(Raised(kEvTx).empty());

  uint8 cycle = 0xAA;
  uint16 macrotick = 0xBBBB;
  EXPECT_EQ(Fr_GetGlobalTime(0, &cycle, &macrotick), E_NOT_OK);
  EXPECT_EQ(cycle, 0xAA);
  EXPECT_EQ(macrotick, 0xBBBB);
  EXPECT_TRUE(fakevm::RaisedOf(Drv(), kEvDet).empty());
  EXPECT_TRUE(frfake::DetReports().empty());
}

TEST_F(FrTest, AbsoluteTimerSetsTheMacrotickOnceAtTheStartOfItsCycle) {
  ASSERT_EQ(Fr_SetAbsoluteTimer(0, 0, 5, 300), E_OK);
  ASSERT_EQ(Fr_EnableAbsoluteTimerIRQ(0, 0), E_OK);
  auto time = [] {
    uint8 c = 0;
    uint16 m = 0;
    EXPECT_EQ(Fr_GetGlobalTime(0, &c, &m), E_OK);
    return std::pair<unsigned, unsigned>(c, m);
  };
  Tick(24);
  EXPECT_EQ(time(), std::make_pair(4u, 0u));
  Tick();
  EXPECT_EQ(time(), std::make_pair(5u, 300u));
  Tick(4);
  EXPECT_EQ(time(), std::make_pair(5u, 300u));
  Tick();
  EXPECT_EQ(time(), std::make_pair(6u, 0u));
  // One-shot: the next round passes cycle 5 with macrotick 0, and the count
  // is back after 320 ticks.
  Tick(315);
  EXPECT_EQ(time(), std::make_pair(5u, 0u));
  Tick(5);
  EXPECT_EQ(time(), std::make_pair(6u, 0u));
  boolean pending = TRUE;
  EXPECT_EQ(Fr_GetAbsoluteTimerIRQStatus(0, 0, &pending), E_OK);
  EXPECT_EQ(pending, FALSE);  // no interrupt is ever delivered
}

TEST_F(FrTest, HardwareErrorFailsOperationsWithTheProductionEvent) {
  ASSERT_EQ(Act(kInjectHwState, Payload().U32(1)), 0);
  ASSERT_FALSE(Raised(kEvHw).empty());
  EXPECT_EQ(Raised(kEvHw).back().u32(), 2u);  // Error
  frfake::Clear();
  Fr_POCStatusType s{};
  EXPECT_EQ(Fr_GetPOCStatus(0, &s), E_NOT_OK);
  auto dem = fakevm::RaisedOf(Drv(), kEvDem);
  ASSERT_EQ(dem.size(), 1u);
  EXPECT_EQ(Words(dem[0], 2), (std::vector<uint32_t>{79, 2}));
  EXPECT_EQ(frfake::DemReports(), (std::vector<frfake::Report>{{79, 1, 0, 0}}));
  EXPECT_TRUE(frfake::DetReports().empty());
  uint32 value = 0;
  EXPECT_EQ(Fr_ReadCCConfig(0, 0, &value), E_NOT_OK);
  EXPECT_EQ(frfake::DemReports().size(), 2u);
  // The state checks still read the POC state: started already.
  EXPECT_EQ(Fr_StartCommunication(0), E_NOT_OK);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 3, 8}));
  // A service write reaches the controller, which refuses it.
  const uint8 data[1] = {1};
  EXPECT_EQ(Fr_TransmitTxLPdu(0, 20, data, 1), E_NOT_OK);
  EXPECT_EQ(Raised(kEvWrite).back().Word(1), 2u);  // NotOk
}

// One table for the development checks: each case through the C service
// (tracer and "DET") and through the helper as a tool action calls it
// ("DET" only). Error 0: the call passes.
TEST_F(FrTest, DevelopmentChecks) {
  static uint8 data[254] = {};
  Fr_POCStatusType poc{};
  uint32 value = 0;
  struct Case {
    const char* what;
    std::function<Std_ReturnType(boolean fromAction)> call;
    uint8 sid;
    uint8 error;
    uint32_t api;  // the "API" value of sid
    uint8 ctrl = 0;
  };
  auto tx = [](uint16 lpdu, const uint8* d, uint8 len) {
    return [=](boolean a) {
      return a ? Fr_TransmitTxLPdu_helper(0, lpdu, d, len, TRUE) : Fr_TransmitTxLPdu(0, lpdu, d, len);
    };
  };
  auto reconfig = [](uint8 ch, uint8 rep, uint8 off, uint8 len, uint16 crc) {
    return [=](boolean a) { return Fr_ReconfigLPdu_helper(0, 7, 38, ch, rep, off, len, crc, a); };
  };
  auto timer = [](uint8 idx, uint8 cycle, uint16 offset) {
    return [=](boolean a) {
      return a ? Fr_SetAbsoluteTimer_helper(0, idx, cycle, offset, TRUE) : Fr_SetAbsoluteTimer(0, idx, cycle, offset);
    };
  };
  auto cc = [&value](uint8 index, bool withPointer = true) {
    return [=, &value](boolean a) {
      uint32* p = withPointer ? &value : nullptr;
      return a ? Fr_ReadCCConfig_helper(0, index, p, TRUE) : Fr_ReadCCConfig(0, index, p);
    };
  };
  const std::vector<Case> cases = {
      {"AllowColdstart without two key slots",
       [](boolean a) { return a ? Fr_AllowColdstart_helper(0, TRUE) : Fr_AllowColdstart(0); }, 0x23, 4, 4},
      {"ControllerInit of controller 1",
       [](boolean a) { return a ? Fr_ControllerInit_helper(1, TRUE) : Fr_ControllerInit(1); }, 0x00, 4, 2, 1},
      {"Transmit 254 bytes", tx(12, data, 254), 0x0B, 0, 11},
      {"Transmit 0 bytes", tx(12, data, 0), 0x0B, 10, 11},
      {"Transmit 255 bytes", tx(12, data, 255), 0x0B, 10, 11},
      {"Transmit LPdu 45", tx(45, data, 8), 0x0B, 11, 11},
      {"Transmit from null", tx(12, nullptr, 8), 0x0B, 2, 11},
      {"Wake-up channel both",
       [](boolean a) { return a ? Fr_SetWakeupChannel_helper(0, 2, TRUE) : Fr_SetWakeupChannel(0, 2); }, 0x07, 5, 9},
      {"Wake-up channel B",
       [](boolean a) { return a ? Fr_SetWakeupChannel_helper(0, 1, TRUE) : Fr_SetWakeupChannel(0, 1); }, 0x07, 5, 9},
      {"Wake-up channel A outside READY",
       [](boolean a) { return a ? Fr_SetWakeupChannel_helper(0, 0, TRUE) : Fr_SetWakeupChannel(0, 0); }, 0x07, 9, 9},
      {"POC status into null",
       [](boolean a) { return a ? Fr_GetPOCStatus_helper(0, nullptr, TRUE) : Fr_GetPOCStatus(0, nullptr); }, 0x0A, 2,
       10},
      {"POC status", [&poc](boolean a) { return a ? Fr_GetPOCStatus_helper(0, &poc, TRUE) : Fr_GetPOCStatus(0, &poc); },
       0x0A, 0, 10},
      {"Reconfig repetition 64", reconfig(0, 64, 0, 42, 0), 0x25, 0, 16},
      {"Reconfig repetition 3", reconfig(0, 3, 0, 42, 0), 0x25, 6, 16},
      {"Reconfig offset = repetition", reconfig(0, 2, 2, 42, 0), 0x25, 6, 16},
      {"Reconfig channel B", reconfig(1, 1, 0, 42, 0), 0x25, 5, 16},
      {"Reconfig length 255", reconfig(0, 1, 0, 255, 0), 0x25, 10, 16},
      {"Reconfig CRC 0x7FF", reconfig(0, 1, 0, 42, 0x7FF), 0x25, 0, 16},
      {"Reconfig CRC 0x800", reconfig(0, 1, 0, 42, 0x800), 0x25, 12, 16},
      {"Timer cycle 63 offset 5000", timer(0, 63, 5000), 0x11, 0, 25},
      {"Timer cycle 64", timer(0, 64, 0), 0x11, 6, 25},
      {"Timer offset 5001", timer(0, 0, 5001), 0x11, 3, 25},
      {"Timer 1", timer(1, 0, 0), 0x11, 1, 25},
      {"ReadCCConfig 0", cc(0), 0x2E, 0, 32},
      {"ReadCCConfig 62", cc(62), 0x2E, 0, 32},
      {"ReadCCConfig 63", cc(63), 0x2E, 13, 32},
      {"ReadCCConfig into null", cc(0, false), 0x2E, 2, 32},
  };
  Fr_LPduConfigType* row = &Fr_ConfigData.Controllers[0].LPduConfig[7];
  const Fr_LPduConfigType saved = *row;
  for (const Case& c : cases) {
    for (const boolean fromAction : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(c.what) + (fromAction ? " (action)" : " (service)"));
      frfake::Clear();
      const Std_ReturnType r = c.call(fromAction);
      const auto det = fakevm::RaisedOf(Drv(), kEvDet);
      if (c.error == 0) {
        EXPECT_EQ(r, E_OK);
        EXPECT_TRUE(det.empty());
        EXPECT_TRUE(frfake::DetReports().empty());
        continue;
      }
      EXPECT_EQ(r, E_NOT_OK);
      ASSERT_EQ(det.size(), 1u);
      const uint32_t errorValue = c.error <= 6 ? c.error : c.error - 1u;
      std::vector<uint32_t> w = Words(det[0], 4);
      EXPECT_EQ(w, (std::vector<uint32_t>{c.ctrl, 0, c.api, errorValue}));
      if (fromAction) {
        EXPECT_TRUE(frfake::DetReports().empty());
      } else {
        EXPECT_EQ(frfake::DetReports(), (std::vector<frfake::Report>{{81, 0, c.sid, c.error}}));
      }
    }
  }
  *row = saved;
  (void)Fr_ControllerInit(0);
}

TEST_F(FrTest, ReconfigurationRoundsThePayloadUpToWholeWords) {
  Fr_LPduConfigType* row = &Fr_ConfigData.Controllers[0].LPduConfig[7];
  const Fr_LPduConfigType saved = *row;
  ASSERT_EQ(Fr_ReconfigLPdu_helper(0, 7, 39, FR_CHANNEL_A, 4, 3, 21, 0x123, FALSE), E_OK);
  EXPECT_EQ(row->LSduLength, 22u);
  EXPECT_EQ(row->SlotId, 39u);
  EXPECT_EQ(row->CycleRepetition, 4u);
  EXPECT_EQ(row->BaseCycle, 3u);
  // Not reconfigurable: refused without any error.
  EXPECT_EQ(Fr_DisableLPdu_helper(0, 7, FALSE), E_NOT_OK);
  EXPECT_TRUE(frfake::DetReports().empty());
  EXPECT_TRUE(frfake::DemReports().empty());
  *row = saved;
}

TEST_F(FrTest, ReadCCConfigTakesControllerAndClusterParametersInTheirOrder) {
  const std::vector<std::pair<uint8, uint32>> expected = {
      {0, 5000000}, {1, 200000}, {2, 401202}, {3, 5000}, {10, 30}, {11, 53}, {13, 4985}, {17, 10},
      {18, 63},     {23, 21},    {26, 2},     {38, 180}, {40, 0},  {42, 72}, {49, 97},   {50, 1},
      {52, 30},     {53, 1},     {55, 1},     {59, 1},   {61, 0},  {62, 0}};
  for (const auto& [index, v] : expected) {
    uint32 value = 0xFFFFFFFFu;
    ASSERT_EQ(Fr_ReadCCConfig(0, index, &value), E_OK);
    EXPECT_EQ(value, v) << "index " << unsigned(index);
  }
}

TEST_F(FrTest, ToolFramesAreCheckedAgainstTheirRecordAndTheLpdu) {
  // InjectWrite: above 255 is no length; 255 reaches the driver's check.
  EXPECT_EQ(InjectWrite(20, 256, 1, 254), 3);
  EXPECT_EQ(InjectWrite(20, 0x10000 + 4, 1, 254), 3);  // not taken modulo 256
  EXPECT_TRUE(Raised(kEvWrite).empty());
  EXPECT_EQ(InjectWrite(20, 255, 1, 254), 0);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 11, 9}));
  EXPECT_EQ(InjectWrite(45, 4, 1, 4), 3);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 11, 10}));
  EXPECT_TRUE(frfake::DetReports().empty());
  EXPECT_EQ(Act(kInjectWrite, Payload().U32(20)), 3);  // shorter than its fields
  EXPECT_EQ(InjectWrite(20, 42, 1, 20), 3);            // fewer data bytes than Length
  EXPECT_TRUE(Raised(kEvWrite).empty());

  EXPECT_EQ(InjectWrite(20, 3, 0x77, 3), 0);
  ASSERT_EQ(Raised(kEvWrite).size(), 1u);
  EXPECT_EQ(Raised(kEvWrite)[0].payload.size(), 16u + 3u);
  EXPECT_EQ(Words(Raised(kEvWrite)[0], 4), (std::vector<uint32_t>{2, 1, 20, 3}));
  EXPECT_EQ(Data(Raised(kEvWrite)[0], 4), (std::vector<uint8_t>{0x77, 0x77, 0x77}));
  ASSERT_EQ(Raised(kEvTx).size(), 1u);
  EXPECT_EQ(Raised(kEvTx)[0].payload.size(), 12u + 3u);

  // InjectRx: a receive LPdu holds at most its configured 42 bytes.
  fakevm::ClearRecords();
  EXPECT_EQ(InjectRx(18, 43, 1, 43), 3);
  EXPECT_EQ(InjectRx(18, 255, 1, 254), 3);
  EXPECT_EQ(InjectRx(45, 4, 1, 4), 3);
  EXPECT_EQ(InjectRx(18, 10, 1, 4), 3);
  EXPECT_EQ(Act(kInjectRx, Payload().U32(18).U32(0)), 3);
  EXPECT_TRUE(Raised(kEvRx).empty());
  EXPECT_EQ(InjectRx(18, 42, 0x5A, 42, 7), 0);
  ASSERT_EQ(Raised(kEvRx).size(), 1u);
  EXPECT_EQ(Words(Raised(kEvRx)[0], 3), (std::vector<uint32_t>{2, 18, 42}));
  Fr_RxLPduStatusType status;
  EXPECT_EQ(Receive(18, status), std::vector<uint8_t>(42, 0x5A));
  EXPECT_EQ(status, FR_RECEIVED);
}

TEST_F(FrTest, DeliveredFrameLongerThanTheReceiveLpduIsNotStored) {
  static const uint8 data[254] = {};
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, data, 43), E_OK);  // cycle 0: sent at once
  EXPECT_EQ(Raised(kEvTx).size(), 1u);
  EXPECT_TRUE(Raised(kEvRx).empty());
  Fr_RxLPduStatusType status;
  EXPECT_TRUE(Receive(18, status).empty());
  EXPECT_EQ(status, FR_NOT_RECEIVED);
}

// A receive LPdu takes no frame to send, whether a service or a tool writes
// it, and a transmit LPdu hands nothing out: both are refused as LPdus the
// controller does not have.
TEST_F(FrTest, LpdusServeOnlyTheirOwnDirection) {
  const uint8 data[4] = {1, 2, 3, 4};
  EXPECT_EQ(Fr_TransmitTxLPdu(0, 18, data, 4), E_NOT_OK);
  EXPECT_EQ(frfake::DetReports(), (std::vector<frfake::Report>{{81, 0, 0x0B, 11}}));
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 11, 10}));
  frfake::Clear();
  EXPECT_EQ(InjectWrite(18, 4, 0x55, 4), 0);
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 11, 10}));
  EXPECT_TRUE(frfake::DetReports().empty());
  Tick(10);
  EXPECT_TRUE(Raised(kEvWrite).empty());
  EXPECT_TRUE(Raised(kEvTx).empty());
  EXPECT_TRUE(Raised(kEvRx).empty());
  Fr_RxLPduStatusType status;
  EXPECT_TRUE(Receive(18, status).empty());
  EXPECT_EQ(status, FR_NOT_RECEIVED);

  // LPdu 12 sends in even cycles: in cycle 1 its frame waits in its buffer.
  ToCycle(1);
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, data, 4), E_OK);
  frfake::Clear();
  uint8 buffer[254] = {};
  uint8 length = 0xEE;
  status = 0xEE;
  EXPECT_EQ(Fr_ReceiveRxLPdu(0, 12, buffer, &status, &length), E_NOT_OK);
  EXPECT_EQ(frfake::DetReports(), (std::vector<frfake::Report>{{81, 0, 0x0C, 11}}));
  EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 13, 10}));
  EXPECT_EQ(status, 0xEE);
  EXPECT_EQ(length, 0xEE);
  Tick(5);  // cycle 2
  ASSERT_EQ(Raised(kEvTx).size(), 1u);  // still sent, untouched
  EXPECT_EQ(Data(Raised(kEvTx)[0], 3), std::vector<uint8_t>(data, data + 4));
}

TEST_F(FrTest, ForcedStatesFollowTheActionValues) {
  struct Case {
    uint32_t value;
    bool raised;
    uint32_t state;
  };
  for (const Case& c :
       {Case{1, true, kNormalPassive}, Case{2, true, kHalt}, Case{3, false, 0}, Case{0, true, kNormalActive}}) {
    fakevm::ClearRecords();
    EXPECT_EQ(Act(kInjectPocState, Payload().U32(c.value)), 0);
    ASSERT_EQ(Raised(kEvPoc).size(), c.raised ? 1u : 0u) << c.value;
    if (c.raised) {
      EXPECT_EQ(Raised(kEvPoc)[0].u32(), c.state);
    }
  }
  EXPECT_EQ(Act(kInjectPocState, Payload()), 3);  // no value
}

// Every up-call carries its own record: writes of two threads at once never
// show each other's bytes or lengths in an event.
TEST_F(FrTest, ConcurrentWritersSeeTheirOwnFramesInEveryEvent) {
  std::atomic<unsigned> mixed{0}, seen{0};
  fakevm::SetRecording(false);
  fakevm::SetRaiseHook([&](const fakevm::Raised& r) {
    if (r.dev != Ctrl() || (r.event != kEvWrite && r.event != kEvTx && r.event != kEvRx)) return;
    const unsigned words = r.event == kEvWrite ? 4 : 3;
    const std::vector<uint8_t> d = Data(r, words);
    const uint32_t length = r.Word(words - 1);
    const uint8_t expected = length == 10 ? 0xAA : 0xBB;
    bool ok = d.size() == length && (length == 10 || length == 30);
    for (uint8_t b : d) ok = ok && b == expected;
    if (!ok) mixed.fetch_add(1);
    seen.fetch_add(1);
  });
  std::thread tool([] {
    for (int i = 0; i < 20000; ++i) (void)InjectWrite(20, 30, 0xBB, 30);
  });
  uint8 a[10];
  std::memset(a, 0xAA, sizeof a);
  for (int i = 0; i < 20000; ++i) (void)Fr_TransmitTxLPdu(0, 20, a, 10);
  tool.join();
  fakevm::SetRaiseHook(nullptr);
  fakevm::SetRecording(true);
  EXPECT_EQ(mixed.load(), 0u);
  EXPECT_GE(seen.load(), 40000u * 3u);
}

TEST_F(FrTest, ClusterRefusesWhatItHasNoRoomFor) {
  // Hardware ids above 15, LPdu indexes from 45, cluster indexes above 1.
  EXPECT_FALSE(Fr_GetHwProvider(0)->IsHardwarePresent(16));
  EXPECT_EQ(Fr_GetHw(&Fr_Callback, 0, 0, 16, 0, 16), nullptr);
  EXPECT_EQ(Fr_GetHw(&Fr_Callback, 0, 1, 0, 0, 0), nullptr);  // no provider 1, no fallback tried
  const uint8 data[4] = {};
  EXPECT_EQ(Fr_Virtual.TransmitFrame(0, 45, data, 4, TRUE), E_NOT_OK);
  EXPECT_TRUE(Raised(kEvWrite).empty());
  Fr_ControllerConfigType row = Fr_ConfigData.Controllers[0];
  row.ClusterIdx = 2;
  Fr_Virtual.ConfigureController(2, &row);
  EXPECT_EQ(Fr_Virtual.InitController(2, &row), E_NOT_OK);
  Fr_POCStatusType s{};
  Fr_Virtual.ReadPOCStatus(2, &s);
  EXPECT_EQ(s.State, FR_POCSTATE_CONFIG);
}

// A cancel discards the frame waiting on a transmit LPdu. A receive LPdu has
// nothing to cancel: it is refused like an LPdu the controller does not have,
// and the frame it holds stays to be read.
TEST_F(FrTest, CancelDiscardsAPendingFrameOnlyOnATransmitLpdu) {
  ToCycle(1);  // LPdu 12 sends in even cycles
  const uint8 data[4] = {1, 2, 3, 4};
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 12, data, 4), E_OK);
  EXPECT_EQ(Fr_CancelTxLPdu(0, 12), E_OK);
  Tick(5);  // cycle 2
  EXPECT_TRUE(Raised(kEvTx).empty());
  EXPECT_TRUE(frfake::DetReports().empty());

  ASSERT_EQ(InjectRx(18, 42, 0x5A, 42), 0);
  for (const uint16 lpdu : {uint16{18}, uint16{45}}) {
    SCOPED_TRACE(lpdu);
    frfake::Clear();
    EXPECT_EQ(Fr_CancelTxLPdu(0, lpdu), E_NOT_OK);
    EXPECT_EQ(frfake::DetReports(), (std::vector<frfake::Report>{{81, 0, 0x2D, 11}}));
    EXPECT_EQ(LastDet(), (std::vector<uint32_t>{0, 0, 12, 10}));
  }
  Fr_RxLPduStatusType status;
  EXPECT_EQ(Receive(18, status), std::vector<uint8_t>(42, 0x5A));
  EXPECT_EQ(status, FR_RECEIVED);
}

// A second controller on the same cluster, driven through the cluster
// directly (the configuration has one): wake-up and frames reach it. The
// case takes it out of the cluster again when it ends, however it ends (a
// controller without a name takes no part in wake-ups or frames), so that
// the cases run after it find the cluster with its one controller.
namespace {
std::vector<std::pair<Fr_Hwp_Event, uint16>> g_second;
void SecondUpCall(int, Fr_Hwp_Event event, const Fr_Hwp_EventData* data) {
  g_second.emplace_back(event, event == FR_HWP_EVENT_POCSTATE ? data->pocState : data->frame.lPduIdx);
}
}  // namespace

TEST_F(FrTest, WakeUpAndFramesReachTheOtherControllersOfTheCluster) {
  const Fr_ControllerConfigType& row = Fr_ConfigData.Controllers[0];
  struct Unplug {
    ~Unplug() { Fr_Virtual.AddController(1, nullptr, nullptr, 0); }
  } unplug;
  Fr_Virtual.AddController(1, "second", &SecondUpCall, 7);
  Fr_Virtual.ConfigureController(1, &row);
  ASSERT_EQ(Fr_Virtual.InitController(1, &row), E_OK);

  ASSERT_EQ(Fr_ControllerInit(0), E_OK);  // READY
  fakevm::ClearRecords();
  ASSERT_EQ(Fr_SendWUP(0), E_OK);
  std::vector<uint32_t> states;
  for (const auto& r : Raised(kEvPoc)) states.push_back(r.u32());
  EXPECT_EQ(states, (std::vector<uint32_t>{4, kReady}));  // Wakeup, then Ready
  uint8 rx = 0xFF;
  EXPECT_EQ(Fr_Virtual.WakeupRxStatus(1, &rx), E_OK);
  EXPECT_EQ(rx, 1u);  // channel A
  EXPECT_EQ(Fr_Virtual.WakeupRxStatus(1, &rx), E_OK);
  EXPECT_EQ(rx, 0u);
  EXPECT_EQ(Fr_GetWakeupRxStatus(0, &rx), E_OK);
  EXPECT_EQ(rx, 0u);  // the sender's own pattern is not received

  ASSERT_EQ(Fr_StartCommunication(0), E_OK);
  ASSERT_EQ(Fr_Virtual.StartComms(1), E_OK);
  g_second.clear();
  const uint8 data[2] = {1, 2};
  ASSERT_EQ(Fr_TransmitTxLPdu(0, 20, data, 2), E_OK);  // cycle 0: LPdus 11 and 33
  std::vector<std::pair<Fr_Hwp_Event, uint16>> rxs;
  for (const auto& e : g_second) {
    if (e.first == FR_HWP_EVENT_RX) rxs.push_back(e);
  }
  EXPECT_EQ(rxs, (std::vector<std::pair<Fr_Hwp_Event, uint16>>{{FR_HWP_EVENT_RX, 11}, {FR_HWP_EVENT_RX, 33}}));
  EXPECT_EQ(RxLpdus(), (std::vector<uint32_t>{11, 33}));
}
