// CAN time synchronisation with this ECU's two slave domains (PDU 0: domain
// 1, CRC not validated, FUP within 10 calls; PDU 1: domain 13, CRC ignored,
// within 50) against a fake time-base manager whose raw clock the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanTSyn_Prv.h"

namespace {
// Simulated free-running clock in nanoseconds. Both raw-clock fakes read it, Runs advances it, and
// tests set it directly to choose the time between a SYNC and its FUP.
StbM_TimeStampRawType rawNow = 0;
// Answer of both raw-clock fakes. They write their output even when this is E_NOT_OK, so a caller
// can learn of the failure only from the return value.
Std_ReturnType rawResult = E_OK;
struct Update {
  StbM_SynchronizedTimeBaseType id;
  StbM_TimeStampType time;
  StbM_UserDataType user;
};
std::vector<Update> updates;
std::vector<std::string> det;

// Lets EXPECT_EQ compare whole lists of updates, field by field.
bool operator==(const Update& a, const Update& b) {
  return a.id == b.id && a.time.timeBaseStatus == b.time.timeBaseStatus &&
         a.time.nanoseconds == b.time.nanoseconds && a.time.seconds == b.time.seconds &&
         a.time.secondsHi == b.time.secondsHi && a.user.userDataLength == b.user.userDataLength &&
         a.user.userByte0 == b.user.userByte0 && a.user.userByte1 == b.user.userByte1 &&
         a.user.userByte2 == b.user.userByte2;
}
// GoogleTest finds this by argument-dependent lookup and prints a failed comparison readably. The
// int casts keep uint8 values from being printed as characters.
void PrintTo(const Update& u, std::ostream* os) {
  *os << "{base " << u.id << ", status " << int(u.time.timeBaseStatus) << ", " << u.time.seconds << " s "
      << u.time.nanoseconds << " ns, user " << int(u.user.userDataLength) << ": " << int(u.user.userByte0) << " "
      << int(u.user.userByte1) << " " << int(u.user.userByte2) << "}";
}
}  // namespace

extern "C" {
Std_ReturnType StbM_GetCurrentTimeRaw(StbM_TimeStampRawType* raw) {
  *raw = rawNow;
  return rawResult;
}
// The unsigned subtraction stays right across a wrap of the raw clock: now 0x100 minus given
// 0xFFFFFF00 is 0x200, that is 512 ns.
Std_ReturnType StbM_GetCurrentTimeDiff(StbM_TimeStampRawType given, StbM_TimeStampRawType* diff) {
  *diff = rawNow - given;
  return rawResult;
}
// Stores copies of both structures, so an entry stays valid after the caller's variables are gone.
Std_ReturnType StbM_BusSetGlobalTime(StbM_SynchronizedTimeBaseType id, const StbM_TimeStampType* t,
                                     const StbM_UserDataType* u) {
  updates.push_back({id, *t, *u});
  return E_OK;
}
// Records each report as decimal "module/instance/service/error", such as "161/0/66/2".
Std_ReturnType Det_ReportError(uint16 module, uint8 instance, uint8 sid, uint8 error) {
  det.push_back(std::to_string(module) + "/" + std::to_string(instance) + "/" + std::to_string(sid) + "/" +
                std::to_string(error));
  return E_OK;
}
}

namespace {

using Bytes = std::vector<uint8>;
using Updates = std::vector<Update>;

Bytes Be32(uint32 v) { return {uint8(v >> 24), uint8(v >> 16), uint8(v >> 8), uint8(v)}; }
// Lays out the 8 bytes shared by SYNC and FUP: type, b1, domain in the high and counter in the low
// nibble, b3, then the value with its high byte first. Domain 13 with counter 5 gives 0xD5 in byte
// 2.
Bytes Msg(uint8 type, uint8 b1, uint8 domain, uint8 counter, uint8 b3, uint32 value) {
  Bytes m = {type, b1, uint8((domain << 4) | (counter & 0x0F)), b3};
  const Bytes v = Be32(value);
  m.insert(m.end(), v.begin(), v.end());
  return m;
}
// The user bytes are not in frame order: u0 goes to byte 3 and u1 to byte 1. The value is the
// whole seconds.
Bytes Sync(uint8 domain, uint8 counter, uint32 seconds, uint8 u0 = 0, uint8 u1 = 0, uint8 type = 0x10) {
  return Msg(type, u1, domain, counter, u0, seconds);
}
Bytes Short(Bytes m) {
  m.pop_back();
  return m;
}
// User byte 2 travels in byte 1, and b3 carries the overflow seconds and the gateway bit. The
// value is the nanoseconds.
Bytes Fup(uint8 domain, uint8 counter, uint32 ns, uint8 b3 = 0, uint8 u2 = 0, uint8 type = 0x18) {
  return Msg(type, u2, domain, counter, b3, ns);
}

void Rx(PduIdType pdu, Bytes data) {
  // Exactly as long as the PDU: a read beyond it is caught by the sanitiser.
  std::vector<uint8> heap(data.begin(), data.end());
  PduInfoType info = {heap.data(), static_cast<PduLengthType>(heap.size())};
  CanTSyn_RxIndication(pdu, &info);
}
// The clock moves after each call, so the first run still sees the time of the last frame, and n
// runs leave it n * 10 ms later.
void Runs(int n) {
  for (int i = 0; i < n; ++i) {
    CanTSyn_MainFunction();
    rawNow += 10000000u;  // 10 ms per run
  }
}

// Leaves secondsHi at 0 through the empty initialiser, so a comparison also demands that it is 0.
Update Expect(StbM_SynchronizedTimeBaseType id, uint8 status, uint32 s, uint32 ns, StbM_UserDataType user) {
  Update u{id, {}, user};
  u.time.timeBaseStatus = status;
  u.time.seconds = s;
  u.time.nanoseconds = ns;
  return u;
}

class CanTSynTest : public ::testing::Test {
 protected:
  // Also called directly between table cases to start each from a newly initialised module. The
  // raw clock starts away from 0, so a result built on its absolute value instead of a difference
  // would show.
  void SetUp() override {
    rawNow = 123456789u;
    rawResult = E_OK;
    updates.clear();
    det.clear();
    CanTSyn_stInitStatus = FALSE;
    CanTSyn_Init(nullptr);
  }
  // An error report left in the list fails the test, so a test that provokes reports has to check
  // and clear them itself.
  void TearDown() override { EXPECT_EQ(det, std::vector<std::string>{}); }
};

TEST_F(CanTSynTest, SyncAndFollowUpGiveTheTimeAtTheFollowUp) {
  Rx(0, Sync(1, 5, 0x12345678u, 0xA0, 0xA1));
  Runs(3);
  Rx(0, Fup(1, 5, 500000000u, 0, 0xA2));
  // 500 ms from the FUP plus three runs of 10 ms give 530 ms.
  EXPECT_EQ(updates, Updates{Expect(0, 0x00, 0x12345678u, 530000000u, {3, 0xA0, 0xA1, 0xA2})});

  // Domain 13 with CRC types: user byte 1 stays, the gateway bit and two
  // overflow seconds come from FUP byte 3, other bits of it are ignored.
  updates.clear();
  Rx(1, Sync(13, 0, 1000u, 0xB0, 0xEE, 0x20));
  Runs(1);
  Rx(1, Fup(13, 0, 999999999u, 0xF8 | 0x04 | 0x02, 0xEE, 0x28));
  // 999999999 ns plus one run of 10 ms is 1 s and 9999999 ns; with the 1000 s of the SYNC and the
  // two overflow seconds that makes 1003 s.
  EXPECT_EQ(updates, Updates{Expect(13, 0x04, 1003u, 9999999u, {1, 0xB0, 0, 0})});
}

TEST_F(CanTSynTest, ElapsedTimeCarriesWholeSecondsAndWrapsWithTheRawClock) {
  struct Case {
    StbM_TimeStampRawType syncRaw, fupRaw;
    uint32 fupNs;
    uint32 seconds, ns;
  };
  const Case cases[] = {
      {1000u, 1000u + 1700000000u, 500000000u, 12u, 200000000u},  // 1.7 s elapsed: one whole second, one carry
      {0xFFFFFF00u, 0x100u, 0u, 10u, 0x200u},                    // the raw clock wrapped in between
      {0u, 999999999u, 1u, 11u, 0u},                             // sum of exactly one second
  };
  // Goes up by one per case because the module is not initialised again in between: a repeated
  // counter would have its SYNC rejected.
  uint8 counter = 0;
  for (const Case& c : cases) {
    updates.clear();
    rawNow = c.syncRaw;
    Rx(0, Sync(1, counter, 10u));
    rawNow = c.fupRaw;
    Rx(0, Fup(1, counter, c.fupNs));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].time.seconds, c.seconds);
    EXPECT_EQ(updates[0].time.nanoseconds, c.ns);
    ++counter;
  }
}

// Each case ends in a FUP that must not update the time base; where a valid
// pair follows, it shows that the domain goes on afterwards.
TEST_F(CanTSynTest, RejectedMessagesDoNotUpdateTheTime) {
  struct Step {
    PduIdType pdu;
    Bytes data;
    int runsAfter;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    size_t updatesExpected;
  };
  // Not every bad FUP ends the wait: after one with a wrong counter or too many nanoseconds the
  // correct FUP comes too late, while a short one is passed over and the next still counts. In the
  // counter jump case 3 updates, 5 does not, and 6 does because it follows the rejected 5. The
  // time limit counts main function calls: with a limit of 10, a FUP is taken after 9 runs and
  // refused after 10.
  const Case cases[] = {
      {"another domain", {{0, Sync(2, 0, 5), 0}, {0, Fup(2, 0, 1), 0}, {1, Sync(1, 1, 5, 0, 0, 0x20), 0}}, 0},
      {"SYNC with CRC where CRC is not validated", {{0, Sync(1, 0, 5, 0, 0, 0x20), 0}, {0, Fup(1, 0, 1), 0}}, 0},
      {"FUP with CRC where CRC is not validated", {{0, Sync(1, 0, 5), 0}, {0, Fup(1, 0, 1, 0, 0, 0x28), 0}}, 0},
      {"counter jump beyond the width, then in sequence",
       {{0, Sync(1, 3, 5), 0}, {0, Fup(1, 3, 1), 0}, {0, Sync(1, 5, 6), 0}, {0, Fup(1, 5, 1), 0},
        {0, Sync(1, 6, 7), 0}, {0, Fup(1, 6, 1), 0}},
       2},
      {"counter wraps from 15 to 0", {{1, Sync(13, 15, 5), 0}, {1, Fup(13, 15, 1), 0}, {1, Sync(13, 0, 5), 0},
                                      {1, Fup(13, 0, 1), 0}}, 2},
      {"nanoseconds out of range end the wait",
       {{0, Sync(1, 0, 5), 0}, {0, Fup(1, 0, 1000000000u), 0}, {0, Fup(1, 0, 1), 0}}, 0},
      {"FUP with another counter ends the wait", {{0, Sync(1, 0, 5), 0}, {0, Fup(1, 1, 1), 0}, {0, Fup(1, 0, 1), 0}}, 0},
      {"FUP without SYNC", {{0, Fup(1, 0, 1), 0}}, 0},
      {"FUP in the 9th run after its SYNC's", {{0, Sync(1, 0, 5), 9}, {0, Fup(1, 0, 1), 0}}, 1},
      {"FUP after the 10th run", {{0, Sync(1, 0, 5), 10}, {0, Fup(1, 0, 1), 0}}, 0},
      {"FUP in the 49th run on domain 13", {{1, Sync(13, 0, 5), 49}, {1, Fup(13, 0, 1), 0}}, 1},
      {"FUP after the 50th run on domain 13", {{1, Sync(13, 0, 5), 50}, {1, Fup(13, 0, 1), 0}}, 0},
      {"short SYNC", {{0, Short(Sync(1, 0, 5)), 0}, {0, Fup(1, 0, 1), 0}}, 0},
      {"short FUP", {{0, Sync(1, 0, 5), 0}, {0, Bytes(7, 0x18), 0}, {0, Fup(1, 0, 1), 0}}, 1},
      {"unknown type", {{0, Msg(0x11, 0, 1, 0, 0, 5), 0}, {0, Fup(1, 0, 1), 0}}, 0},
  };
  for (const Case& c : cases) {
    // Without this, the counter left by one case could make the next case's SYNC look like a
    // repeat or a jump.
    SetUp();
    for (const Step& s : c.steps) {
      Rx(s.pdu, s.data);
      Runs(s.runsAfter);
    }
    EXPECT_EQ(updates.size(), c.updatesExpected) << c.what;
  }
}

TEST_F(CanTSynTest, WithoutRawClockASyncIsIgnored) {
  rawResult = E_NOT_OK;
  Rx(0, Sync(1, 0, 5));
  rawResult = E_OK;
  // The clock works again here, so the missing update can only come from the ignored SYNC.
  Rx(0, Fup(1, 0, 1));
  EXPECT_EQ(updates, Updates{});
  // The ignored SYNC was not counted: a SYNC with counter 2 is the first one.
  Rx(0, Sync(1, 2, 5));
  // Had counter 0 been remembered, 2 would be a jump and this pair would give no update.
  Rx(0, Fup(1, 2, 1));
  EXPECT_EQ(updates.size(), 1u);
}

TEST_F(CanTSynTest, ARepeatedSyncKeepsTheWaitingSyncsReceptionTime) {
  Rx(0, Sync(1, 4, 77u, 1, 2));
  Runs(1);
  Rx(0, Sync(1, 4, 99u, 8, 9));  // same counter: rejected
  Runs(2);
  Rx(0, Fup(1, 4, 0u, 0, 3));
  // 30 ms is counted from the first SYNC; taking over the repeated one would give 20 ms, 99 s and
  // user bytes 8 and 9.
  EXPECT_EQ(updates, Updates{Expect(0, 0, 77u, 30000000u, {3, 1, 2, 3})});
}

TEST_F(CanTSynTest, ServiceMisuseIsReported) {
  uint8 data[8] = {};
  PduInfoType noData = {nullptr, 8};
  PduInfoType info = {data, 8};
  CanTSyn_stInitStatus = FALSE;
  // Both arguments are wrong as well, yet only the missing initialisation is reported, as that
  // check comes first.
  CanTSyn_RxIndication(5, nullptr);
  CanTSyn_MainFunction();
  CanTSyn_Init(nullptr);
  // PDU 5 is out of range too, but the null pointer is what gets reported.
  CanTSyn_RxIndication(5, nullptr);
  CanTSyn_RxIndication(0, &noData);
  // The first id past the two configured PDUs, 0 and 1.
  CanTSyn_RxIndication(2, &info);
  CanTSyn_RxIndication(0xFFFF, &info);
  EXPECT_EQ(det, (std::vector<std::string>{"161/0/66/2", "161/0/6/2", "161/0/66/3", "161/0/66/3", "161/0/66/1",
                                           "161/0/66/1"}));
  // Needed for TearDown, which accepts no remaining reports; it then also covers the transmit
  // services below.
  det.clear();
  // The transmit services do nothing.
  CanTSyn_SetTransmissionMode(0, CANTSYN_TX_ON);
  CanTSyn_TxConfirmation(0);
  EXPECT_EQ(updates, Updates{});
}

}  // namespace
