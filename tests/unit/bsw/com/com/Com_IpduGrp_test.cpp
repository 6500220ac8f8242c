// I-PDU groups: start and stop of overlapping groups, reception deadline
// monitoring control, and the start of Tx I-PDUs.
#include <gtest/gtest.h>

#include <cstring>

#include "ComTestEnv.h"
#include "Com_Prv.h"

using namespace comtest;

namespace {

bool RxStarted(PduIdType rx) { return (Com_RxIpduRam_s[rx].RxFlags & 0x01u) != 0u; }
bool RxMonitored(PduIdType rx) { return (Com_RxIpduRam_s[rx].RxFlags & 0x02u) != 0u; }
bool TxStarted(PduIdType tx) { return (Com_TxIpduRam_s[tx].Com_TxFlags & 0x0001u) != 0u; }

class ComGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    Com_Init(nullptr);
    Reset();
  }
};

TEST_F(ComGroups, OverlappingGroupsStartAndStopByCount) {
  struct Step {
    std::vector<Com_IpduGroupIdType> groups;
    bool rxA, rxDef, rxGrp, txA, txGrp;
  };
  const Step steps[] = {
      {{kG0}, true, true, false, false, false},
      {{kG0, kG1}, true, true, false, true, false},   // Rx Def now counted twice
      {{kG1}, false, true, false, true, false},       // still counted by group 1
      {{kG1, kG2, kG3}, false, true, true, true, true},
      {{}, false, false, false, false, false},
  };
  for (const Step& s : steps) {
    Com_IpduGroupVector v;
    Com_ClearIpduGroupVector(v);
    for (Com_IpduGroupIdType g : s.groups) Com_SetIpduGroup(v, g, TRUE);
    Com_IpduGroupControl(v, TRUE);
    EXPECT_EQ(RxStarted(kRxA), s.rxA);
    EXPECT_EQ(RxStarted(kRxDef), s.rxDef);
    EXPECT_EQ(RxStarted(kRxGrp), s.rxGrp);
    EXPECT_EQ(TxStarted(kTxA), s.txA);
    EXPECT_EQ(TxStarted(kTxGrp), s.txGrp);
    EXPECT_FALSE(RxStarted(kRxNoGroup));
    // Monitoring follows the same vector.
    EXPECT_EQ(RxMonitored(kRxA), s.rxA);
  }
  EXPECT_EQ(Com_IpduCounter_s[kRxDef], 0u);
  EXPECT_TRUE(detReports.empty());
}

TEST_F(ComGroups, SameVectorTwiceChangesNothing) {
  ApplyGroups({kG0, kG1});
  Com_MainFunctionRx();
  Com_MainFunctionRx();
  ApplyGroups({kG0, kG1});  // timers keep running: Rx A's first timeout 3 expires in the next call
  EXPECT_EQ(Com_IpduCounter_s[kRxDef], 2u);
  Com_MainFunctionRx();
  EXPECT_EQ(CountOf("TO_RxA"), 1);
}

TEST_F(ComGroups, GroupsThatDoNotExistAreClearedInTheCallersVector) {
  Com_IpduGroupVector v;
  Com_ClearIpduGroupVector(v);
  Com_SetIpduGroup(v, 75, TRUE);
  Com_SetIpduGroup(v, kNumGroups, TRUE);
  Com_SetIpduGroup(v, kG2, TRUE);
  Com_IpduGroupControl(v, TRUE);
  const Com_IpduGroupVector expected = {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(v, expected, sizeof(v)), 0);
  EXPECT_TRUE(RxStarted(kRxGrp));
  EXPECT_FALSE(RxStarted(kRxA));
  // Group ids beyond the vector are not written at all.
  Com_IpduGroupVector guarded[2] = {};
  Com_SetIpduGroup(guarded[0], 80, TRUE);
  Com_SetIpduGroup(guarded[0], 0xFFFF, TRUE);
  EXPECT_EQ(guarded[1][0], 0u);
  EXPECT_EQ(guarded[1][1], 0u);
}

TEST_F(ComGroups, InitializeOtherThanZeroOrOneIsRefused) {
  Com_IpduGroupVector v;
  Com_ClearIpduGroupVector(v);
  Com_SetIpduGroup(v, kG0, TRUE);
  Com_IpduGroupControl(v, 2);
  EXPECT_EQ(detReports, (std::vector<DetReport>{{50, 0, 0x03, 1}}));
  EXPECT_FALSE(RxStarted(kRxA));
  EXPECT_FALSE(RxMonitored(kRxA));
}

TEST_F(ComGroups, RxStartWithInitializationMarksItsGroupsUpdated) {
  Com_RxSignalGrpFlag[kGrpPlain] = 0;
  ApplyGroups({kG2}, FALSE);
  EXPECT_EQ(Com_RxSignalGrpFlag[kGrpPlain] & 0x01u, 0u);
  ApplyGroups({});
  ApplyGroups({kG2}, TRUE);
  EXPECT_EQ(Com_RxSignalGrpFlag[kGrpArray] & 0x01u, 1u);
}

TEST_F(ComGroups, TxStartSelectsTheModeAndTimers) {
  uint8* txGrp = Com_Prv_xTxIpduCfg_acst[kTxGrp].BuffPtr;
  txGrp[7] = 0x80;  // its update bit, set as a send would
  Com_OneEveryN[0].Occurrence = 4;
  ApplyGroups({kG1, kG3});
  const Com_TxIpduRamData& a = Com_TxIpduRam_s[kTxA];
  const Com_TxIpduRamData& g = Com_TxIpduRam_s[kTxGrp];
  EXPECT_EQ(a.Com_TransMode & 0x03u, COM_TXMODE_MIXED);
  EXPECT_EQ(a.Com_Tick_Tx, 3u);  // first cyclic send after the offset
  EXPECT_EQ(a.Com_TxFlags & 0x0004u, 0u);
  EXPECT_EQ(g.Com_TransMode & 0x03u, COM_TXMODE_PERIODIC);
  EXPECT_EQ(g.Com_TransMode & 0x10u, 0x10u);  // MixedPhaseShift of the TRUE mode
  EXPECT_EQ(g.Com_Tick_Tx, 2u);
  EXPECT_EQ(g.Com_TxFlags & 0x0004u, 0x0004u);  // deadline independent of sends
  EXPECT_EQ(g.Com_TickTxTimeout, 20u);
  EXPECT_EQ(txGrp[7] & 0x80u, 0u);
  EXPECT_EQ(Com_OneEveryN[0].Occurrence, 0u);

  // Stopped and started again without initialisation: the buffer stays, the cycle restarts from its period.
  txGrp[3] = 0x5C;
  ApplyGroups({kG1});
  EXPECT_FALSE(TxStarted(kTxGrp));
  EXPECT_EQ(g.Com_TransMode & 0x0Cu, 0u);
  EXPECT_EQ(g.Com_TickTxTimeout, 0u);
  ApplyGroups({kG1, kG3}, FALSE);
  EXPECT_TRUE(TxStarted(kTxGrp));
  EXPECT_EQ(g.Com_Tick_Tx, 5u);
  EXPECT_EQ(txGrp[3], 0x5C);
}

}  // namespace
