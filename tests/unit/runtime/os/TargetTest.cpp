// The target layer over the interrupt controller and the vector table.
#include "OsFixture.h"

using osfakes::neighbours;

namespace {

// The vector number rides inside the action itself: four bytes in devEmbeddedData and no data
// pointer.
void ExpectControllerAction(const woboAction& a, woboActionID id, woboUInt vector) {
  EXPECT_EQ(WOBO_ICU_CORE0_ID, a.devID);
  EXPECT_EQ(id, a.devAction);
  EXPECT_EQ(4u, a.devActionLen);
  EXPECT_EQ(nullptr, a.devActionData);
  EXPECT_EQ(vector, a.devEmbeddedData.uVal);
}

}  // namespace

TEST_F(OsTest, EnableAllSendsOneEnablePerVectorUpTo31) {
  // Cleared so that the count of 31 covers this call alone.
  fakevm::Reset();
  TargetEnableInterrupts();
  ASSERT_EQ(31u, fakevm::vm.actions.size());
  // Actions are recorded in sending order, so entry 0 must carry vector 1 and entry 30 vector 31.
  for (woboUInt v = 1; v <= 31; ++v) {
    ExpectControllerAction(fakevm::vm.actions[v - 1], WOBO_ICU_ACTION_ENABLE, v);
  }
}

// A halt has two causes here. A number outside 1..33, such as 0 or 34, halts with nothing sent; a
// non-zero answer from the controller, such as 3 for vector 2, halts after the action went out.
TEST_F(OsTest, SingleVectorActionsCheckTheNumberAndTheAnswer) {
  struct Case {
    void (*call)(uint8);
    uint8 vector;
    woboErrType answer;
    woboActionID sent;  // 0: nothing sent
    bool halts;
  };
  const Case cases[] = {
      {TargetEnableInterrupt, 1, 0, WOBO_ICU_ACTION_ENABLE, false},
      {TargetEnableInterrupt, 33, 0, WOBO_ICU_ACTION_ENABLE, false},
      {TargetEnableInterrupt, 0, 0, 0, true},
      {TargetEnableInterrupt, 34, 0, 0, true},
      {TargetEnableInterrupt, 2, 3, WOBO_ICU_ACTION_ENABLE, true},
      {TargetDisableInterrupt, 5, 0, WOBO_ICU_ACTION_DISABLE, false},
      {TargetDisableInterrupt, 255, 0, 0, true},
      {TargetClearPendingFlags, 2, 0, WOBO_ICU_ACTION_CLEAR, false},
      {TargetClearPendingFlags, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vector " << int(c.vector) << " answer " << c.answer);
    // Both recordings start empty for each case, since the expected counts are per call.
    fakevm::Reset();
    osfakes::ResetNeighbours();
    fakevm::vm.sendResult = c.answer;
    c.call(c.vector);
    if (c.sent != 0) {
      ASSERT_EQ(1u, fakevm::vm.actions.size());
      ExpectControllerAction(fakevm::vm.actions[0], c.sent, c.vector);
    } else {
      EXPECT_TRUE(fakevm::vm.actions.empty());
    }
    EXPECT_EQ(c.halts ? 1u : 0u, neighbours.assertLines.size());
  }
}

TEST_F(OsTest, PendingInterruptsAreTheControllersPendingState) {
  fakevm::Reset();
  osfakes::ResetNeighbours();
  fakevm::vm.pending[2] = true;
  const woboEvent e = TargetGetPendingInterrupts();
  EXPECT_EQ(WOBO_ICU_CORE0_ID, e.devID);
  EXPECT_EQ(WOBO_ICU_EVENT_PENDING, e.devEvent);
  EXPECT_EQ(2u, e.devEmbeddedData.uVal);
  EXPECT_TRUE(neighbours.assertLines.empty());
  // A non-zero answer to the poll must raise one assertion; the event of this second call is not
  // looked at.
  fakevm::vm.sendResult = 2;
  (void)TargetGetPendingInterrupts();
  EXPECT_EQ(1u, neighbours.assertLines.size());
}

TEST(OsVectors, IsrVectorsEnterTheKernelWithTheirIsr) {
  const std::pair<unsigned, ISRType> isrVectors[] = {
      {1, MCAN0I0}, {2, oxu_oss_osinterrupt}, {3, MCAN1I0}, {4, FLX0LINE0},
      {5, RLIN_Tx}, {6, RLIN_Rx},             {7, RLIN_Status}, {8, FLX0TIMER0}};
  EXPECT_EQ(32u, Os_InterruptVectorTable.numVectors);
  for (const auto& [vector, isr] : isrVectors) {
    // Vectors are numbered from 1 and the table from 0, so vector 8 is read from entry 7.
    const woboIntVector& v = Os_InterruptVectorTable.vectors[vector - 1];
    EXPECT_EQ(&Os_ISRWrapper, v.handler) << vector;
    EXPECT_EQ(isr, v.tag) << vector;
    // The priority in the table has to agree with the ISR's own imask.
    EXPECT_EQ(isr->imask, v.priority) << vector;
  }
  // Every other vector halts above every OS lock; its tag is its index.
  for (unsigned vector = 9; vector <= 32; ++vector) {
    const woboIntVector& v = Os_InterruptVectorTable.vectors[vector - 1];
    EXPECT_NE(&Os_ISRWrapper, v.handler) << vector;
    EXPECT_GT(v.priority, 16u) << vector;
    EXPECT_EQ(reinterpret_cast<woboAppTag>(static_cast<std::uintptr_t>(vector - 1)), v.tag);
  }
  // Entry 20 belongs to vector 21, one of the halting vectors.
  EXPECT_EQ(&IND_OXUNotImpIntp, Os_InterruptVectorTable.vectors[20].handler);
  EXPECT_EQ(32u, Os_InterruptVectorTable.vectors[31].priority);
}

TEST(OsStopwatch, CountsEightyMillionTicksPerSecond) {
  fakevm::Reset();
  fakevm::vm.now = 80000;  // 1 ms
  EXPECT_EQ(80000u, Os_Cbk_GetStopwatch());
  // The argument is the wanted resolution in ticks per second: 80000 ticks at 80 MHz are 1 ms,
  // which is 1000 ticks at 1000000 per second.
  EXPECT_EQ(1000u, TargetReadClock(1000000));
}
