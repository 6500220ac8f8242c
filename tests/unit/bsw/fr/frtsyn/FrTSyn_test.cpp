// The FlexRay time synchronisation with this ECU's configuration (domain 0
// into time base 0, jump width 3, 1000 ns macroticks, 5000 per cycle),
// against fakes of the FlexRay interface's clock and the time-base manager.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "FrTSyn_Prv.h"

namespace {
struct Set {
  StbM_SynchronizedTimeBaseType base;
  StbM_TimeStampType t;
  StbM_UserDataType u;
};
std::vector<Set> sets;
std::vector<std::string> dets;
bool timeValid = true;
uint8 cycle = 0u;
uint16 macrotick = 0u;
int lockDepth = 0;
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) { ++lockDepth; }
void Os_ResumeAllInterrupts(void) { --lockDepth; }
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  dets.push_back(std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(sid) + "," +
                 std::to_string(err));
  return E_OK;
}
Std_ReturnType FrIf_GetGlobalTime(uint8, uint8* c, uint16* mt) {
  if (!timeValid) {
    return E_NOT_OK;
  }
  *c = cycle;
  *mt = macrotick;
  return E_OK;
}
uint16 FrIf_GetMacrotickDuration(uint8) { return 1000u; }
uint16 FrIf_GetMacroticksPerCycle(uint8) { return 5000u; }
Std_ReturnType StbM_BusSetGlobalTime(StbM_SynchronizedTimeBaseType id, const StbM_TimeStampType* t,
                                     const StbM_UserDataType* u) {
  EXPECT_EQ(lockDepth, 0);
  sets.push_back({id, *t, *u});
  return E_OK;
}
}

namespace {

using Msg = std::array<uint8, 16>;

// A SYNC without CRC of domain 0.
Msg Sync(uint8 counter, uint64 seconds, uint32 ns, uint8 fcnt = 0u, bool sgw = false) {
  Msg m{};
  m[0] = 0x10u;
  m[1] = 0x77u;  // user byte 2
  m[2] = static_cast<uint8>(counter & 0x0Fu);
  m[3] = static_cast<uint8>((fcnt << 2) | (sgw ? 0x02u : 0u));
  m[4] = 0x44u;
  m[5] = 0x55u;
  for (int i = 0; i < 6; ++i) {
    m[6 + i] = static_cast<uint8>(seconds >> (8 * (5 - i)));
  }
  for (int i = 0; i < 4; ++i) {
    m[12 + i] = static_cast<uint8>(ns >> (8 * (3 - i)));
  }
  return m;
}

class FrTSynTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sets.clear();
    dets.clear();
    timeValid = true;
    cycle = 0u;
    macrotick = 0u;
    FrTSyn_Init(nullptr);
  }
  void TearDown() override { EXPECT_EQ(lockDepth, 0); }
  // Delivers the bytes and runs one main function; true when the time base
  // was set.
  static bool Deliver(const uint8* bytes, PduLengthType length) {
    const size_t before = sets.size();
    std::vector<uint8> copy(bytes, bytes + length);
    PduInfoType info{copy.data(), length};
    FrTSyn_RxIndication(0u, &info);
    FrTSyn_MainFunction();
    return sets.size() > before;
  }
  static bool Deliver(const Msg& m) { return Deliver(m.data(), 16u); }
};

TEST_F(FrTSynTest, MessageTimeIsMovedToNow) {
  // Processed in cycle 2 before FCNT 5: 10 ms since cycle 0 are added.
  cycle = 2u;
  ASSERT_TRUE(Deliver(Sync(1u, 10u, 999999999u, 5u)));
  EXPECT_EQ(sets.back().base, 0u);
  EXPECT_EQ(sets.back().t.seconds, 11u);
  EXPECT_EQ(sets.back().t.nanoseconds, 9999999u);
  EXPECT_EQ(sets.back().t.secondsHi, 0u);
  // Processed in cycle 5, at FCNT: 25 ms added, the 320 ms of 64 cycles taken
  // off with a borrow from the seconds.
  cycle = 5u;
  ASSERT_TRUE(Deliver(Sync(2u, 10u, 999999999u, 5u)));
  EXPECT_EQ(sets.back().t.seconds, 10u);
  EXPECT_EQ(sets.back().t.nanoseconds, 704999999u);
  // Macroticks count too, and the seconds carry into the high 16 bits.
  cycle = 0u;
  macrotick = 1u;
  ASSERT_TRUE(Deliver(Sync(3u, 0xFFFFFFFFull, 999999999u, 1u)));
  EXPECT_EQ(sets.back().t.secondsHi, 1u);
  EXPECT_EQ(sets.back().t.seconds, 0u);
  EXPECT_EQ(sets.back().t.nanoseconds, 999u);
}

TEST_F(FrTSynTest, StatusAndUserData) {
  ASSERT_TRUE(Deliver(Sync(1u, 5u, 0u, 0u, true)));
  EXPECT_EQ(sets.back().t.timeBaseStatus, 0x04u);
  EXPECT_EQ(sets.back().u.userDataLength, 3u);
  EXPECT_EQ(sets.back().u.userByte0, 0x44u);
  EXPECT_EQ(sets.back().u.userByte1, 0x55u);
  EXPECT_EQ(sets.back().u.userByte2, 0x77u);
  // With CRC (not checked here): two user bytes; without SGW: status 0.
  Msg crc = Sync(2u, 5u, 0u);
  crc[0] = 0x20u;
  ASSERT_TRUE(Deliver(crc));
  EXPECT_EQ(sets.back().t.timeBaseStatus, 0u);
  EXPECT_EQ(sets.back().u.userDataLength, 2u);
}

TEST_F(FrTSynTest, SequenceCounterSteps) {
  struct Case {
    std::vector<uint8> counters;
    std::vector<bool> accepted;
  };
  const Case cases[] = {
      {{5u, 8u}, {true, true}},
      {{5u, 9u, 10u}, {true, false, true}},
      {{15u, 0u}, {true, true}},
      {{5u, 5u}, {true, false}},
  };
  for (const Case& c : cases) {
    FrTSyn_Init(nullptr);
    for (size_t i = 0; i < c.counters.size(); ++i) {
      EXPECT_EQ(Deliver(Sync(c.counters[i], 1u, 0u)), c.accepted[i]) << "counter " << int(c.counters[i]);
    }
  }
}

TEST_F(FrTSynTest, RejectedMessagesLeaveTheTimeBaseAlone) {
  Msg tooManyNs = Sync(1u, 1u, 1000000000u);
  Msg otherDomain = Sync(1u, 1u, 0u);
  otherDomain[2] = 0x11u;
  Msg offsetType = Sync(1u, 1u, 0u);
  offsetType[0] = 0x18u;
  EXPECT_FALSE(Deliver(tooManyNs));
  EXPECT_FALSE(Deliver(otherDomain));
  EXPECT_FALSE(Deliver(offsetType));
  EXPECT_FALSE(Deliver(Sync(2u, 1u, 0u).data(), 15u));  // short PDU: ignored
  timeValid = false;
  EXPECT_FALSE(Deliver(Sync(2u, 1u, 0u)));
  EXPECT_TRUE(dets.empty());
  // Without a new message the main function sets nothing again.
  timeValid = true;
  ASSERT_TRUE(Deliver(Sync(3u, 1u, 0u)));
  FrTSyn_MainFunction();
  EXPECT_EQ(sets.size(), 1u);
}

TEST_F(FrTSynTest, ServiceErrors) {
  Msg m = Sync(1u, 1u, 0u);
  PduInfoType info{m.data(), 16u};
  FrTSyn_RxIndication(1u, &info);
  FrTSyn_RxIndication(0u, nullptr);
  PduInfoType noData{nullptr, 16u};
  FrTSyn_RxIndication(0u, &noData);
  FrTSyn_InitStatus_u8 = FALSE;
  FrTSyn_RxIndication(0u, &info);
  FrTSyn_MainFunction();
  EXPECT_EQ(dets, (std::vector<std::string>{"163,0,66,1", "163,0,66,33", "163,0,66,33", "163,0,66,32",
                                            "163,0,4,32"}));
  EXPECT_TRUE(sets.empty());
}

}  // namespace
