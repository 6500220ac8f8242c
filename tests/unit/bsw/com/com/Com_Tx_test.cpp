// Transmission: the send services, every transmission mode with its timing,
// minimum delay and deadline, the filters switching the mode, trigger
// transmit and the explicit triggers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "ComTxTestMatrix.h"
#include "Com_Prv.h"

using namespace comtest;
using namespace comtx;

namespace {

// Main-function calls (1-based, counted from the fixture's start) in which
// each router handle was transmitted, and the calls of each callback.
struct Timeline {
  std::map<PduIdType, std::vector<int>> sent;
  std::map<std::string, std::vector<int>> notified;
};

class ComTx : public ::testing::Test {
 protected:
  void SetUp() override {
    Com_Init(nullptr);
    ApplyGroups({kGrpMain, kGrpTrig});
    Reset();
  }
  void TearDown() override {
    EXPECT_EQ(lockDepth, 0);
    // Notifications and the router run outside every area; a callout before
    // the request runs inside the data area.
    for (const Call& c : calls) {
      if (c.name.rfind("CO_", 0) != 0) {
        EXPECT_EQ(c.lockDepth, 0) << c.name << " called inside an exclusive area";
      }
    }
  }

  // Runs n main functions; with autoConfirm every transmission of a call is
  // confirmed right after it.
  void Run(int n, bool autoConfirm, Timeline& t) {
    for (int i = 0; i < n; ++i) {
      ++call_;
      const size_t sentBefore = transmits.size();
      const size_t callsBefore = calls.size();
      Com_MainFunctionTx();
      for (size_t k = sentBefore; k < transmits.size(); ++k) {
        t.sent[transmits[k].id].push_back(call_);
        if (autoConfirm) Com_TxConfirmation(static_cast<PduIdType>(transmits[k].id - 100u));
      }
      for (size_t k = callsBefore; k < calls.size(); ++k) {
        if (calls[k].name != "PduR_ComTransmit") t.notified[calls[k].name].push_back(call_);
      }
    }
  }
  int call_ = 0;
};

// Bytes of the last transmission of a Tx I-PDU.
std::vector<uint8> LastOf(PduIdType tx) {
  for (auto it = transmits.rbegin(); it != transmits.rend(); ++it) {
    if (it->id == PdurOf(tx)) return it->bytes;
  }
  return {};
}

template <typename T>
uint8 Send(Com_SignalIdType id, T value) {
  return Com_SendSignal(id, &value);
}

std::vector<uint8> Pdu(PduIdType tx) {
  return std::vector<uint8>(Com_Prv_xTxIpduCfg_acst[tx].BuffPtr,
                            Com_Prv_xTxIpduCfg_acst[tx].BuffPtr + Com_Prv_xTxIpduCfg_acst[tx].Size);
}

using V = std::vector<int>;

TEST_F(ComTx, DirectSendsAtOnceAndNotifiesInTheConfirmation) {
  EXPECT_EQ(Send<uint8>(kSDirect, 0x42), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].id, PdurOf(kDirect));
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0x42, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(transmits[0].lockDepth, 0);
  EXPECT_EQ(CountOf("N_Direct"), 0);
  Com_TxConfirmation(kDirect);
  EXPECT_EQ(CountOf("N_Direct"), 1);

  // Triggered on change: the same value twice requests one transmission; a
  // pending signal only changes the buffer.
  transmits.clear();
  EXPECT_EQ(Send<uint16>(kSDirectToc, 0x1234), E_OK);
  EXPECT_EQ(Send<uint16>(kSDirectToc, 0x1234), E_OK);
  EXPECT_EQ(Send<uint8>(kSDirectPending, 0x99), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0x42, 0, 0x34, 0x12, 0, 0, 0, 0}));
  EXPECT_EQ(Pdu(kDirect)[4], 0x99);
  EXPECT_TRUE(detReports.empty());
}

TEST_F(ComTx, DirectRepetitionsWithAndWithoutConfirmations) {
  {
    Timeline t;
    EXPECT_EQ(Send<uint8>(kSRep, 1), E_OK);
    EXPECT_TRUE(transmits.empty());  // the first transmission comes from the next main function
    Run(30, true, t);
    EXPECT_EQ(t.sent[PdurOf(kDirectRep)], (V{1, 7, 13}));
    EXPECT_EQ(t.notified["N_Rep"], (V{13}));  // once, after the third confirmation
    EXPECT_TRUE(t.notified["TO_Rep"].empty());
  }
  {
    // Without confirmations the repetitions go on until the deadline (20
    // calls plus the call of the send) expires; its notification comes once.
    Timeline t;
    Reset();
    EXPECT_EQ(Send<uint8>(kSRep, 2), E_OK);
    Run(40, false, t);
    EXPECT_EQ(t.sent[PdurOf(kDirectRep)], (V{31, 37, 43, 49}));
    EXPECT_EQ(t.notified["TO_Rep"], (V{51}));
    EXPECT_TRUE(t.notified["N_Rep"].empty());
  }
}

TEST_F(ComTx, TheLastConfirmationMeetsTheDeadline) {
  Timeline t;
  EXPECT_EQ(Send<uint8>(kSRep, 1), E_OK);
  Run(19, false, t);  // transmissions in calls 1, 7, 13, 19; deadline counter now 2
  Com_TxConfirmation(kDirectRep);
  Com_TxConfirmation(kDirectRep);
  Run(1, false, t);
  Com_TxConfirmation(kDirectRep);  // the third: deadline met
  Run(5, false, t);
  EXPECT_TRUE(t.notified["TO_Rep"].empty());
  EXPECT_EQ(t.notified["N_Rep"], V{});  // immediate notification: inside the confirmation, not the main function
  EXPECT_EQ(CountOf("N_Rep"), 1);
}

TEST_F(ComTx, PeriodicSendsInItsCycleOnly) {
  Timeline t;
  EXPECT_EQ(Send<uint8>(kSPeriodic, 7), E_OK);
  EXPECT_TRUE(transmits.empty());
  Run(6, true, t);
  EXPECT_EQ(t.sent[PdurOf(kPeriodic)], (V{1, 3, 5}));
  EXPECT_EQ(LastOf(kPeriodic)[0], 7);
}

TEST_F(ComTx, MixedCyclesPauseForRepetitionsAndNotifyDeferred) {
  Timeline t;
  Run(5, true, t);
  EXPECT_EQ(Send<uint8>(kSMixedPending, 0x77), E_OK);  // pending: no transmission
  EXPECT_EQ(Send<uint8>(kSMixed, 0x55), E_OK);
  Run(20, true, t);
  EXPECT_EQ(t.sent[PdurOf(kMixed)], (V{3, 6, 8, 13, 23}));
  EXPECT_EQ(t.notified["N_Mixed"], (V{4, 9, 14, 24}));
  EXPECT_EQ(LastOf(kMixed)[0], 0x55);
  EXPECT_EQ(LastOf(kMixed)[1], 0x77);
}

TEST_F(ComTx, MinimumDelayDefersASecondSend) {
  Timeline t;
  EXPECT_EQ(Send<uint8>(kSMinDelay, 1), E_OK);
  EXPECT_EQ(transmits.size(), 1u);
  EXPECT_EQ(Send<uint8>(kSMinDelay, 2), E_OK);
  EXPECT_EQ(transmits.size(), 1u);
  Run(8, false, t);
  EXPECT_EQ(t.sent[PdurOf(kMinDelay)], (V{5}));
  EXPECT_EQ(LastOf(kMinDelay)[0], 2);
}

// A cycle that falls due while the minimum delay runs is held back and goes
// out in the call that ends the delay; the cycle itself keeps its pace.
TEST_F(ComTx, MinimumDelayHoldsBackADueCycle) {
  struct Case {
    PduIdType tx;
    uint16 delay;  // calls still to wait at the start
    V sent;
  };
  const Case cases[] = {
      {kPeriodic, 4, V{4, 5, 7, 9, 11, 13}},  // cycle 2, first due in call 1
      {kMixed, 6, V{6, 13}},              // cycle 10, first due in call 3
      {kMixed, 2, V{3, 13}},              // the delay ends before the cycle is due
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tx);
    TearDown();  // the checks of the previous case
    SetUp();
    call_ = 0;
    Com_TxIpduRam_s[k.tx].Com_MinDelayTick = k.delay;
    Timeline t;
    Run(14, true, t);
    EXPECT_EQ(t.sent[PdurOf(k.tx)], k.sent);
  }
}

TEST_F(ComTx, FiltersSwitchTheTransmissionMode) {
  Timeline t;
  // Both filters FALSE at start: layout TRUE-only selects mode NONE.
  Run(8, true, t);
  EXPECT_TRUE(t.sent[PdurOf(kFiltered)].empty());
  EXPECT_EQ(Send<uint16>(kSWithin, 100), E_OK);  // within {10, 5000}: TRUE, PERIODIC from the next call
  Run(6, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered)], (V{9, 13}));
  EXPECT_EQ(Send<uint8>(kSMaskEq, 0x0E), E_OK);  // masked with 6 equals 6: a second TRUE filter
  EXPECT_EQ(Send<uint16>(kSWithin, 9), E_OK);    // FALSE, but the other one holds the selector
  Run(4, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered)], (V{9, 13, 17}));
  EXPECT_EQ(Send<uint8>(kSMaskEq, 0x02), E_OK);  // the last TRUE filter turns FALSE: NONE again
  Run(10, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered)], (V{9, 13, 17}));

  // Two modes: TRUE DIRECT sends at once; FALSE switches to PERIODIC,
  // whose first transmission comes from the next main function.
  transmits.clear();
  Timeline t2;
  EXPECT_EQ(Send<uint8>(kSSel, 0x06), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(Send<uint8>(kSSel, 0x00), E_OK);
  EXPECT_EQ(transmits.size(), 1u);
  call_ = 0;
  Run(11, true, t2);
  EXPECT_EQ(t2.sent[PdurOf(kFiltered2)], (V{1, 6, 11}));
  EXPECT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_PERIODIC);
}

// Each start of an I-PDU evaluates its filters afresh: the count of TRUE
// filters a restart finds does not add to the one of the earlier start, so
// once every filter turns FALSE the FALSE mode is chosen again.
TEST_F(ComTx, RestartedIpduCountsItsTrueFiltersAfresh) {
  for (const boolean initialize : {TRUE, FALSE}) {
    SCOPED_TRACE(initialize ? "restarted with initialisation" : "restarted without initialisation");
    TearDown();
    SetUp();
    call_ = 0;
    // kFiltered2 starts with its filter TRUE (DIRECT); kFiltered gets one
    // TRUE filter (PERIODIC).
    ASSERT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_DIRECT);
    EXPECT_EQ(Send<uint16>(kSWithin, 100), E_OK);
    ASSERT_EQ(Com_TxMode(kFiltered), COM_TXMODE_PERIODIC);
    for (int restart = 0; restart < 3; ++restart) {
      ApplyGroups({kGrpTrig}, initialize);
      ApplyGroups({kGrpMain, kGrpTrig}, initialize);
    }
    ASSERT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_DIRECT);
    ASSERT_EQ(Com_TxMode(kFiltered), COM_TXMODE_PERIODIC);

    // Every filter turns FALSE.
    EXPECT_EQ(Send<uint8>(kSSel, 0x00), E_OK);
    EXPECT_EQ(Send<uint16>(kSWithin, 9), E_OK);
    EXPECT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_PERIODIC);
    EXPECT_EQ(Com_TxMode(kFiltered), COM_TXMODE_NONE);
    transmits.clear();
    Timeline t;
    Run(12, true, t);
    EXPECT_EQ(t.sent[PdurOf(kFiltered2)], (V{1, 6, 11}));
    EXPECT_TRUE(t.sent[PdurOf(kFiltered)].empty());
    EXPECT_TRUE(detReports.empty());
  }
}

TEST_F(ComTx, FilterAlgorithms) {
  struct Case {
    uint8 algo, index;
    uint32 value;
    boolean expected;
  };
  Com_F_OldVal[0] = 0;
  const Case cases[] = {
      {0, 0, 123, TRUE},    {1, 0, 123, FALSE},   {6, 0, 1, FALSE},     {8, 0, 1, FALSE},
      {2, 0, 0x6, TRUE},    {2, 0, 0x2, FALSE},   {3, 2, 0x5, FALSE},   {3, 2, 0x4, TRUE},
      {4, 0, 0, FALSE},     {4, 0, 1, FALSE},     {4, 0, 3, TRUE},      {4, 0, 3, FALSE},  // reference now 3
      {5, 0, 10, TRUE},     {5, 0, 5000, TRUE},   {5, 0, 9, FALSE},     {5, 0, 5001, FALSE},
      {5, 0, 0xFFFFu, FALSE},  // a negative 16-bit value, zero-extended
      {7, 1, 1999, TRUE},   {7, 1, 2000, FALSE},  {7, 1, 8001, TRUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Com_Filter(c.value, c.algo, c.index, 1u), c.expected) << "algo " << int(c.algo) << " value " << c.value;
  }
  EXPECT_EQ(Com_F_OldVal[0], 3u);
  std::vector<boolean> everyThird;
  for (int i = 0; i < 6; ++i) everyThird.push_back(Com_Filter(0, 9, 1, 1u));
  EXPECT_EQ(everyThird, (std::vector<boolean>{FALSE, FALSE, TRUE, FALSE, FALSE, TRUE}));
}

TEST_F(ComTx, TriggerTransmitCopiesTheWholeIpdu) {
  // The LIN interface offers an 8-byte buffer with length 0.
  const struct {
    PduIdType tx;
    PduLengthType length;
  } cases[] = {{kTrig, 8}, {kDirect, 8}, {kMeta, 4}, {kDyn, 5}};
  const uint8 dyn[3] = {0xD1, 0xD2, 0xD3};
  EXPECT_EQ(Com_SendDynSignal(kSDyn, dyn, 3), E_OK);
  EXPECT_EQ(Send<uint8>(kSDirect, 0x3C), E_OK);
  for (const auto& c : cases) {
    uint8 out[8] = {};
    PduInfoType info = {out, 0};
    EXPECT_EQ(Com_TriggerTransmit(c.tx, &info), E_OK);
    EXPECT_EQ(info.SduLength, c.length);
    EXPECT_EQ(0, std::memcmp(out, Com_Prv_xTxIpduCfg_acst[c.tx].BuffPtr, c.length)) << "I-PDU " << c.tx;
  }
  EXPECT_EQ(CountOf("CO_Trig"), 1);  // the callout runs at the fetch

  // Update bits are cleared by the fetch; a stopped I-PDU still fills the
  // buffer and answers E_NOT_OK.
  ApplyGroups({kGrpMain});
  EXPECT_EQ(Send<uint8>(kSTrig, 0x21), COM_SERVICE_NOT_AVAILABLE);
  uint8 out[8] = {};
  PduInfoType info = {out, 0};
  EXPECT_EQ(Com_TriggerTransmit(kTrig, &info), E_NOT_OK);
  EXPECT_EQ(out[0], 0x21);
  EXPECT_EQ(out[1], 0xFF);        // padding 0xFF with the update bit (15) set by the send ...
  EXPECT_EQ(Pdu(kTrig)[1], 0x7F);    // ... and cleared in the I-PDU after the fetch
  EXPECT_EQ(Com_TriggerTransmit(kTrig, &info), E_NOT_OK);
  EXPECT_EQ(out[1], 0x7F);
}

TEST_F(ComTx, DynamicSignalLengthAndMetaData) {
  const uint8 data[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(Com_SendDynSignal(kSDyn, data, 3), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0, 0, 1, 2, 3}));
  EXPECT_EQ(Com_SendDynSignal(kSDyn, data, 7), E_NOT_OK);  // above the maximum: buffer unchanged
  EXPECT_EQ(Com_SendDynSignal(kSDynHead, data, 1), E_NOT_OK);
  EXPECT_EQ(0, std::memcmp(&Com_Prv_xTxIpduCfg_acst[kDyn].BuffPtr[2], data, 3));
  EXPECT_EQ(Com_TxIpduRam_s[kDyn].Com_DynLength, 3u);

  transmits.clear();
  EXPECT_EQ(Send<uint8>(kSMeta, 0xAB), E_OK);  // pending: nothing sent
  EXPECT_EQ(Com_TriggerIPDUSendWithMetaData(kMeta, nullptr), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0xAB, 0, 0, 0, 0x0F, 0x21, 0x36, 0x18}));
  uint8 meta[4] = {1, 2, 3, 4};
  EXPECT_EQ(Com_TriggerIPDUSendWithMetaData(kMeta, meta), E_OK);
  EXPECT_EQ(transmits.back().bytes, (std::vector<uint8>{0xAB, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(Com_TriggerIPDUSendWithMetaData(kDirect, meta), E_NOT_OK);
  Com_TriggerIPDUSend(kDirect);
  EXPECT_EQ(transmits.back().id, PdurOf(kDirect));
  EXPECT_TRUE(detReports.empty());
}

TEST_F(ComTx, CalloutAndRouterDecideAndUpdateBitsClearAfterASuccessfulRequest) {
  calloutResult = FALSE;
  EXPECT_EQ(Send<uint8>(kSCallout, 0x10), E_OK);
  EXPECT_TRUE(transmits.empty());
  EXPECT_EQ(calloutSeen[0], 0x10);
  pdurResult = E_NOT_OK;
  calloutResult = TRUE;
  EXPECT_EQ(Send<uint8>(kSCallout, 0x11), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes[1], 0x80);  // update bit 15 went out
  EXPECT_EQ(Pdu(kCallout)[1], 0x80);       // refused: the bit stays
  pdurResult = E_OK;
  EXPECT_EQ(Send<uint8>(kSCallout, 0x12), E_OK);
  EXPECT_EQ(Pdu(kCallout)[1], 0x00);
}

TEST_F(ComTx, SignalGroupsShadowBuffersAndInvalidation) {
  const uint8 a = 0x11;
  const uint16 b = 0x2233;
  Com_UpdateShadowSignal(kGsToc, &a);
  Com_UpdateShadowSignal(kGsU16, &b);
  EXPECT_EQ(Com_SendSignalGroup(kGrp), E_OK);
  Com_UpdateShadowSignal(kGsToc, &a);  // unchanged: no transmission
  EXPECT_EQ(Com_SendSignalGroup(kGrp), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0x11, 0x33, 0x22, 0, 0, 0, 0, 0}));
  // Invalidation writes the invalid value but is no change of a triggered-
  // on-change group signal: packed, not sent.
  EXPECT_EQ(Com_InvalidateSignalGroup(kGrp), E_OK);
  EXPECT_EQ(transmits.size(), 1u);
  EXPECT_EQ(Pdu(kGroup)[0], 0xEE);
  EXPECT_EQ(Com_InvalidateSignal(kSInvalid), E_OK);
  EXPECT_EQ(transmits.back().bytes[5], 0xEE);
  EXPECT_EQ(Com_InvalidateSignal(kSDirect), E_OK);  // no invalid value: nothing
  EXPECT_EQ(transmits.back().id, PdurOf(kGroup));
  EXPECT_EQ(Com_SendSignalGroupArray(kGrp, &a), COM_SERVICE_NOT_AVAILABLE);  // not an array group
}

TEST_F(ComTx, IsTxScheduledLooksAtTheNextCycle) {
  Com_TxIpduRam_s[kPeriodic].Com_Tick_Tx = 3;
  EXPECT_FALSE(Com_IsTxScheduled(kPeriodic, 10));  // 15 ms > 10 ms
  Com_TxIpduRam_s[kPeriodic].Com_Tick_Tx = 2;
  EXPECT_TRUE(Com_IsTxScheduled(kPeriodic, 10));
  EXPECT_FALSE(Com_IsTxScheduled(kPeriodic, 4));
  Com_TxIpduRam_s[kPeriodic].Com_Tick_Tx = 1;
  EXPECT_TRUE(Com_IsTxScheduled(kPeriodic, 4));
  EXPECT_TRUE(Com_IsTxScheduled(kDirect, 1));
}

TEST_F(ComTx, DevelopmentErrors) {
  const uint8 v = 0;
  PduInfoType info = {nullptr, 0};
  EXPECT_EQ(Com_SendSignal(kNumTxSig, &v), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_SendSignal(kSDirect, nullptr), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_SendSignalGroup(2), COM_SERVICE_NOT_AVAILABLE);
  Com_TxConfirmation(comtx::kNumTx);
  EXPECT_EQ(Com_TriggerTransmit(kDirect, &info), COM_SERVICE_NOT_AVAILABLE);
  Com_DeInit();
  Com_MainFunctionTx();
  Com_MainFunctionRouteSignals();
  EXPECT_EQ(Com_SendSignal(kSDirect, &v), COM_SERVICE_NOT_AVAILABLE);
  const std::vector<DetReport> expected = {{50, 0, 0x0A, 1}, {50, 0, 0x0A, 3}, {50, 0, 0x0D, 1}, {50, 0, 0x40, 1},
                                           {50, 0, 0x41, 3}, {50, 0, 0x19, 2}, {50, 0, 0x1A, 2}, {50, 0, 0x0A, 2}};
  EXPECT_EQ(detReports, expected);
  EXPECT_TRUE(transmits.empty());
}

// The explicit switch forces the selector: the mode record it selects takes
// over at once (DIRECT sends now, a cycle starts in the next main function,
// NONE sends nothing), and asking for the selector already in force changes
// nothing.
TEST_F(ComTx, SwitchIpduTxModeSelectsTheOtherModeOfItsIpdu) {
  // kFiltered2 started with its filter TRUE: DIRECT.
  ASSERT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_DIRECT);
  Com_SwitchIpduTxMode(kFiltered2, TRUE);
  EXPECT_TRUE(transmits.empty());
  Com_SwitchIpduTxMode(kFiltered2, FALSE);
  EXPECT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_PERIODIC);
  EXPECT_TRUE(transmits.empty());
  Timeline t;
  Run(11, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered2)], (V{1, 6, 11}));
  transmits.clear();
  Com_SwitchIpduTxMode(kFiltered2, TRUE);
  EXPECT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_DIRECT);
  ASSERT_EQ(transmits.size(), 1u);  // at once, outside the main function
  EXPECT_EQ(transmits[0].id, PdurOf(kFiltered2));
  Run(10, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered2)], (V{1, 6, 11}));

  // kFiltered, TRUE-only layout, started with both filters FALSE: NONE.
  ASSERT_EQ(Com_TxMode(kFiltered), COM_TXMODE_NONE);
  Com_SwitchIpduTxMode(kFiltered, FALSE);
  Com_SwitchIpduTxMode(kFiltered, TRUE);
  EXPECT_EQ(Com_TxMode(kFiltered), COM_TXMODE_PERIODIC);
  Run(9, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered)], (V{22, 26, 30}));
  Com_SwitchIpduTxMode(kFiltered, FALSE);
  EXPECT_EQ(Com_TxMode(kFiltered), COM_TXMODE_NONE);
  Run(8, true, t);
  EXPECT_EQ(t.sent[PdurOf(kFiltered)], (V{22, 26, 30}));
  EXPECT_TRUE(detReports.empty());

  Com_SwitchIpduTxMode(comtx::kNumTx, TRUE);
  Com_SwitchIpduTxMode(kFiltered2, 2);
  EXPECT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_DIRECT);
  Com_DeInit();
  Com_SwitchIpduTxMode(kFiltered2, FALSE);
  EXPECT_EQ(detReports, (std::vector<DetReport>{{50, 0, 0x27, 1}, {50, 0, 0x27, 1}, {50, 0, 0x27, 2}}));
}

// A stopped I-PDU takes the switch but sends nothing, neither at once nor
// in the cycle of its new mode.
TEST_F(ComTx, SwitchIpduTxModeOnAStoppedIpduSendsNothing) {
  ApplyGroups({kGrpTrig});  // group 0, with kFiltered2, stopped
  Reset();
  Com_SwitchIpduTxMode(kFiltered2, FALSE);
  Com_SwitchIpduTxMode(kFiltered2, TRUE);
  EXPECT_EQ(Com_TxMode(kFiltered2), COM_TXMODE_DIRECT);
  Com_SwitchIpduTxMode(kFiltered, TRUE);
  Timeline t;
  Run(10, true, t);
  EXPECT_TRUE(transmits.empty());
  EXPECT_TRUE(detReports.empty());
}

// Every transmit-side service refused for a development error reports it
// under its own service id.
TEST_F(ComTx, RefusedTxServicesReportTheirOwnServiceId) {
  const uint8 v = 0;
  uint8 meta[4] = {};
  struct Case {
    const char* service;
    std::function<void()> call;
    DetReport det;
  };
  const Case cases[] = {
      {"SendDynSignal, id", [&] { (void)Com_SendDynSignal(kNumTxSig, &v, 1); }, {50, 0, 0x21, 1}},
      {"SendDynSignal, pointer", [&] { (void)Com_SendDynSignal(kSDyn, nullptr, 1); }, {50, 0, 0x21, 3}},
      {"UpdateShadowSignal", [&] { Com_UpdateShadowSignal(3, &v); }, {50, 0, 0x0C, 1}},
      {"SendSignalGroupArray", [&] { (void)Com_SendSignalGroupArray(2, &v); }, {50, 0, 0x23, 1}},
      {"InvalidateSignal", [] { (void)Com_InvalidateSignal(kNumTxSig); }, {50, 0, 0x10, 1}},
      {"InvalidateShadowSignal", [] { Com_InvalidateShadowSignal(3); }, {50, 0, 0x16, 1}},
      {"InvalidateSignalGroup", [] { (void)Com_InvalidateSignalGroup(2); }, {50, 0, 0x1B, 1}},
      {"TriggerIPDUSend", [] { Com_TriggerIPDUSend(comtx::kNumTx); }, {50, 0, 0x17, 1}},
      {"TriggerIPDUSendWithMetaData",
       [&] { (void)Com_TriggerIPDUSendWithMetaData(comtx::kNumTx, meta); },
       {50, 0, 0x28, 1}},
  };
  for (const Case& c : cases) {
    detReports.clear();
    c.call();
    EXPECT_EQ(detReports, std::vector<DetReport>{c.det}) << c.service;
  }
  Com_DeInit();
  detReports.clear();
  EXPECT_EQ(Com_SendDynSignal(kSDyn, &v, 1), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(detReports, (std::vector<DetReport>{{50, 0, 0x21, 2}}));
  EXPECT_TRUE(transmits.empty());
}

// A dynamic signal of exactly its maximum length is sent whole; the length
// a send left behind does not outlive a new initialisation.
TEST_F(ComTx, DynamicSignalOfItsMaximumLengthAndAfterANewInit) {
  const uint8 data[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Com_SendDynSignal(kSDyn, data, 6), E_OK);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0, 0, 1, 2, 3, 4, 5, 6}));
  SetUp();
  Com_TriggerIPDUSend(kDyn);
  ASSERT_EQ(transmits.size(), 1u);
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0, 0}));
  EXPECT_TRUE(detReports.empty());
}

}  // namespace
