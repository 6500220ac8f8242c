// Signal gateway: received signal 0 and a received group signal copied into
// the destination I-PDU by the 100 ms gateway run, and the receive queue.
#include <gtest/gtest.h>

#include "ComTxTestMatrix.h"
#include "Com_Prv.h"

using namespace comtest;
using namespace comtx;

namespace {

class ComGw : public ::testing::Test {
 protected:
  void SetUp() override {
    Com_Init(nullptr);
    ApplyGroups({kGrpMain, kGrpTrig});
    Reset();
  }
  void TearDown() override { EXPECT_EQ(lockDepth, 0); }
};

TEST_F(ComGw, ReceivedSourcesReachTheDestinationInTheNextRun) {
  Receive(kRxGwSrc, {0x5A, 0x34, 0x12, 0x77, 0, 0, 0, 0});
  EXPECT_TRUE(transmits.empty());
  Com_MainFunctionRouteSignals();
  ASSERT_EQ(transmits.size(), 1u);  // every route of the I-PDU in one transmission
  EXPECT_EQ(transmits[0].id, PdurOf(kGwDest));
  EXPECT_EQ(transmits[0].bytes, (std::vector<uint8>{0x5A, 0x34, 0x12, 0x77, 0, 0, 0, 0}));
  Com_TxConfirmation(kGwDest);
  EXPECT_EQ(CountOf("N_Gw"), 1);

  // No update: nothing to send.
  Com_MainFunctionRouteSignals();
  EXPECT_EQ(transmits.size(), 1u);

  // Two receptions before a run are queued once and copied with the newer
  // values.
  Receive(kRxGwSrc, {0x01, 0x34, 0x12, 0x77, 0, 0, 0, 0});
  Receive(kRxGwSrc, {0x02, 0x34, 0x12, 0x78, 0, 0, 0, 0});
  Com_MainFunctionRouteSignals();
  ASSERT_EQ(transmits.size(), 2u);
  EXPECT_EQ(transmits[1].bytes, (std::vector<uint8>{0x02, 0x34, 0x12, 0x78, 0, 0, 0, 0}));
  EXPECT_TRUE(detReports.empty());
  for (const Call& c : calls) EXPECT_EQ(c.lockDepth, 0) << c.name;
}

TEST_F(ComGw, FullQueueRefusesTheWriteAndKeepsItsEntries) {
  for (PduIdType i = 0; i < 8; ++i) EXPECT_EQ(Com_WriteSigGwReceiveQueue(i), E_OK);
  EXPECT_EQ(Com_WriteSigGwReceiveQueue(8), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(detReports, (std::vector<DetReport>{{50, 0, 0x1A, 1}}));
  std::vector<PduIdType> read;
  PduIdType id = 0;
  while (read.size() < 100u && Com_ReadSigGwReceiveQueue(&id, Com_GwQueueWriteIndex()) == E_OK) read.push_back(id);
  EXPECT_EQ(read, (std::vector<PduIdType>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
