// Every Com callback of the RTE against the Com fake, which writes each value
// in the size the communication matrix gives the signal: the id it reads, the
// buffer and the byte offsets it fills, its lock, and the status byte it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Rte.h"
#include "Rte_Cbk.h"
#include "Rte_Data.h"
#include "Rte_Internal.h"
#include "Rte_TestFakes.h"

namespace {

using namespace rte_test;

// The lock a callback is expected to hold while it writes its buffer; None means that neither lock
// may be taken.
enum class Lock { None, Os, All };

// Copies the raw bytes of a buffer, so that integers, floats, arrays and records are all compared
// in the same way.
std::vector<uint8> BytesOf(const void* p, std::size_t n) {
  const auto* b = static_cast<const uint8*>(p);
  return {b, b + n};
}

// The low `n` bytes of a value, as Com delivers a signal of n bytes.
std::vector<uint8> Low(std::uint64_t value, std::size_t n) {
  // The first n bytes in memory are the low ones on a little-endian host: 0x1122334455667788 with
  // n = 2 gives 0x88, 0x77. At most 8 bytes can be taken, the size of the value.
  std::vector<uint8> bytes(n);
  std::memcpy(bytes.data(), &value, n);
  return bytes;
}

// The status bytes of the buffers that carry one.
std::vector<Std_ReturnType*> AllStatus() {
  return {&Rte_Rx_000000_CanData_status, &Rte_Rx_000001_CanData_status, &Rte_Rx_000002_CanData_status,
          &Rte_Rx_000003_CanData_status, &Rte_Rx_000004_CanData_status, &Rte_Rx_000005_CanData_status,
          &Rte_Rx_000006_CanData_status, &Rte_Rx_000007_CanData_status, &Rte_Rx_000020_CanData_status,
          &Rte_Rx_000021_CanData_status, &Rte_Rx_000022_CanData_status};
}

// Puts the fakes, the status bytes and the RTE's running flag into a known state around each test.
// These are globals, so the flag found at the start is saved and restored for tests that run
// later.
class RteComCbkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    wasRunning_ = Rte_Initialized;
    for (Std_ReturnType* s : AllStatus()) *s = 0;
  }
  void TearDown() override {
    ResetFakes();
    Rte_Initialized = wasRunning_;
    for (Std_ReturnType* s : AllStatus()) *s = 0;
    EXPECT_EQ(g_osLockDepth, 0);
    EXPECT_EQ(g_allLockDepth, 0);
  }

  // Runs the callback with the RTE running and checks that the buffer is
  // written under `lock` (the new bytes are in place when it is released).
  static void ExpectStoredUnder(Lock lock, void (*callback)(), const void* buffer, const std::vector<uint8>& bytes) {
    // Counts the releases of each lock at which the buffer already held the new bytes.
    int osStores = 0;
    int allStores = 0;
    // The comparison adds 1 when the bytes are in place and 0 otherwise, so a callback that wrote
    // only after releasing the lock would leave the count at 0.
    g_onResumeOs = [&] { osStores += BytesOf(buffer, bytes.size()) == bytes; };
    g_onResumeAll = [&] { allStores += BytesOf(buffer, bytes.size()) == bytes; };
    // Calls made before this one may have taken locks, so counting starts afresh.
    g_osLockCount = 0;
    g_allLockCount = 0;
    callback();
    // The hooks refer to locals of this function and must be gone before it returns; a later
    // callback would otherwise use dead variables.
    g_onResumeOs = nullptr;
    g_onResumeAll = nullptr;
    EXPECT_EQ(BytesOf(buffer, bytes.size()), bytes);
    // The lock must be taken exactly once and the other kind not at all, so a callback using both,
    // or the wrong one, fails.
    EXPECT_EQ(g_osLockCount, lock == Lock::Os ? 1 : 0) << "OS-interrupt lock";
    EXPECT_EQ(g_allLockCount, lock == Lock::All ? 1 : 0) << "all-interrupts lock";
    EXPECT_EQ(osStores, lock == Lock::Os ? 1 : 0);
    EXPECT_EQ(allStores, lock == Lock::All ? 1 : 0);
  }

  boolean wasRunning_ = FALSE;
};

// One signal callback with the Com signal it reads and the buffer it fills; status is null for a
// buffer without a status byte.
struct SignalCase {
  const char* name;
  void (*callback)();
  int signal;
  void* buffer;
  std::size_t size;
  Std_ReturnType* status;
  Lock lock;
};

// Takes the size from the buffer itself, so the test follows when the type of the buffer changes.
#define SIG(suffix, id, buffer, lock, status) \
  {#suffix, Rte_COMCbk_ComSignal_##suffix, id, &Rte_Rx_##buffer, sizeof(Rte_Rx_##buffer), status, lock}
#define STATUS(buffer) &Rte_Rx_##buffer##_status

// In this table the buffers with a status byte are those written under the OS-interrupt lock, the
// float32 and float64 buffers need the all-interrupts lock, and the others are written without
// one. Signal id 17 does not occur.
const SignalCase kSignals[] = {
    SIG(SBTLwiRte_Can_Rx_Sig_0, 9, 000022_CanData, Lock::Os, STATUS(000022_CanData)),
    SIG(SBTLwiRte_Can_Rx_Sig_1, 10, 000023_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Sig_2, 11, 000024_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Sig_3, 12, 000025_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Sig_4, 13, 000026_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Sig_5, 14, 000027_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Sig_6, 15, 000028_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Sig_7, 16, 000029_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_0, 18, 000010_CanData_Rx_Init_Sig_uint8, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_1, 19, 000011_CanData_Rx_Init_Sig_uint16, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_2, 20, 000012_CanData_Rx_Init_Sig_uint32, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_3, 21, 000013_CanData_Rx_Init_Sig_sint8, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_4, 22, 000014_CanData_Rx_Init_Sig_sint16, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_5, 23, 000015_CanData_Rx_Init_Sig_sint32, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_6, 24, 000016_CanData_Rx_Init_Sig_boolean, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_7, 25, 000017_CanData_Rx_Init_Sig_float32, Lock::All, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_8, 26, 000018_CanData_Rx_Init_Sig_float64, Lock::All, nullptr),
    SIG(SBTLwiRte_Can_Rx_Init_Sig_9, 27, 000019_CanData_Rx_Init_Sig_uint8_n, Lock::None, nullptr),
    SIG(SBTLwiRte_Can_Rx_Invalidate_Sig_0, 28, 000020_CanData, Lock::Os, STATUS(000020_CanData)),
    SIG(SBTLwiRte_Can_Rx_Invalidate_Sig_1, 29, 000021_CanData, Lock::Os, STATUS(000021_CanData)),
    SIG(SBTLwiRte_Can_Rx_TimeBase_Sig_0, 30, 000030_CanData, Lock::None, nullptr),
    SIG(SBTLwiRte_Fr_Rx_Sig_0, 31, 000031_FrData, Lock::None, nullptr),
    SIG(IpduM_Rx_Sig_0, 32, 000032_IpduMData_Uint8, Lock::None, nullptr),
    SIG(IpduM_Rx_Sig_1, 33, 000033_IpduMData_Uint16, Lock::None, nullptr),
    SIG(IpduM_Rx_Sig_2, 34, 000034_IpduMData_Uint32, Lock::None, nullptr),
    SIG(SBTLwiRte_Lin_Rx_Sig_0, 35, 000035_LinData, Lock::None, nullptr),
};
#undef SIG

TEST_F(RteComCbkTest, SignalCallbacksReadTheirSignalIntoTheirBuffer) {
  std::uint64_t value = 0x1122334455667788u;
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.name);
    // A new value for every signal, so bytes meant for another buffer are not taken for the right
    // ones. Unsigned overflow simply wraps.
    value = value * 3u + 0x0101010101010101u;
    std::memset(c.buffer, 0xA5, c.size);
    const std::vector<uint8> old = BytesOf(c.buffer, c.size);

    // While the RTE is stopped nothing happens, Com is not even asked.
    Rte_Initialized = FALSE;
    g_comValue = value;
    // 65 is 64 (timed out) plus 1 (invalid). It is left standing for the running call below, which
    // must clear both bits to reach 0.
    if (c.status != nullptr) *c.status = 65;
    c.callback();
    EXPECT_TRUE(g_rxCalls.empty());
    EXPECT_EQ(BytesOf(c.buffer, c.size), old);

    // Running: the value in the buffer's full size, a status made valid.
    Rte_Initialized = TRUE;
    ExpectStoredUnder(c.lock, c.callback, c.buffer, Low(value, c.size));
    // Fatal, since the record is indexed next; it also shows that the stopped call and the running
    // one together asked Com once.
    ASSERT_EQ(g_rxCalls.size(), 1u);
    EXPECT_EQ(g_rxCalls[0].kind, RxCall::Signal);
    EXPECT_EQ(g_rxCalls[0].id, c.signal);
    if (c.status != nullptr) {
      EXPECT_EQ(*c.status, 0);
    }

    // Com refuses: buffer and status stay.
    g_comResult = E_NOT_OK;
    // Every bit is inverted, so the buffer would visibly change if the refused value were stored.
    g_comValue = ~value;
    if (c.status != nullptr) *c.status = 64;
    // A refused read must not clear the timeout either, so 64 has to survive this call.
    c.callback();
    EXPECT_EQ(BytesOf(c.buffer, c.size), Low(value, c.size));
    if (c.status != nullptr) {
      EXPECT_EQ(*c.status, 64);
    }
    g_comResult = E_OK;
    // The next round expects an empty list after its stopped call, so the calls of this one must
    // go.
    g_rxCalls.clear();
    std::memset(c.buffer, 0, c.size);
  }
}

// A group's elements: byte offset and size in the buffer, in the order of the
// group signals.
using Layout = std::vector<std::pair<std::size_t, std::size_t>>;

// Lays out equal elements without gaps: Array(3, 4) gives offsets 0, 4 and 8, each of 4 bytes.
Layout Array(std::size_t count, std::size_t size) {
  Layout l;
  for (std::size_t k = 0; k < count; ++k) l.emplace_back(k * size, size);
  return l;
}

// One group callback. The group signals have consecutive ids, so element k of the layout belongs
// to signal firstSignal + k.
struct GroupCase {
  const char* name;
  void (*callback)();
  int group;
  int firstSignal;
  void* buffer;
  std::size_t size;
  Layout layout;
  Std_ReturnType* status;
  Lock lock;
};

// The suffix carries the ComSignalGroup_ part itself because one callback has a name without it. A
// layout written as a braced list needs parentheses around it, or its commas would split the
// macro's arguments.
#define GRP(suffix, group, first, buffer, layout, lock, status)                                             \
  GroupCase{#suffix, Rte_COMCbk_##suffix, group, first, &Rte_Rx_##buffer, sizeof(Rte_Rx_##buffer), layout, status, \
            lock}

// The last layout has a gap: bytes 4 to 7 belong to no signal, as the 8-byte element starts at
// offset 8.
std::vector<GroupCase> Groups() {
  return {
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0, 11, 59, 000000_CanData, Array(8, 1), Lock::Os,
          STATUS(000000_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1, 12, 67, 000001_CanData, Array(2, 4), Lock::Os,
          STATUS(000001_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0, 14, 71, 000002_CanData, Array(8, 1), Lock::Os,
          STATUS(000002_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_1, 15, 79, 000003_CanData, Array(2, 4), Lock::Os,
          STATUS(000003_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_2, 16, 81, 000004_CanData, Array(4, 2), Lock::Os,
          STATUS(000004_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_3, 17, 85, 000005_CanData, Array(3, 4), Lock::Os,
          STATUS(000005_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_4, 18, 88, 000006_CanData, Array(2, 4), Lock::Os,
          STATUS(000006_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Can_Rx_TimeBase_SG_0, 13, 69, 000007_CanData, Array(2, 1), Lock::Os,
          STATUS(000007_CanData)),
      GRP(ComSignalGroup_SBTLwiRte_Eth_Rx_SG_0, 19, 90, 000008_EthData, Array(5, 4), Lock::All, nullptr),
      GRP(ComSignalGroup_SBTLwiRte_SomeIP_Rx_SG_0, 20, 95, 000009_SomeIP_Data, Array(5, 4), Lock::All, nullptr),
      // Written under the all-interrupts lock: its reader may be preempted by Com.
      GRP(IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba, 33, 131, 000041_IC_Pilot_UC4_Prof2,
          (Layout{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {8, 8}, {16, 1}, {17, 1}}), Lock::All, nullptr),
  };
}
#undef GRP

// The buffer as the callback must leave it: each element holds its group
// signal's value in the size Com delivers, the rest of the buffer zero.
std::vector<uint8> Expected(const GroupCase& c, std::uint64_t base) {
  // Starting from zero makes the gaps part of the check: the 0xA5 the test puts there must be
  // cleared by the callback.
  std::vector<uint8> bytes(c.size, 0);
  for (std::size_t k = 0; k < c.layout.size(); ++k) {
    const int id = c.firstSignal + static_cast<int>(k);
    const auto [offset, size] = c.layout[k];
    // A signal may be narrower than its element. With 2 bytes delivered into a 4-byte element, the
    // low two are compared with the value and the upper two with zero.
    const std::size_t delivered = std::min(size, RxGroupSignalSize(id));
    // Each group signal has its own value, base plus its id, so two elements read in the wrong
    // order do not match.
    const std::vector<uint8> value = Low(base + static_cast<std::uint64_t>(id), delivered);
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return bytes;
}

TEST_F(RteComCbkTest, GroupCallbacksReadEveryGroupSignalIntoItsElement) {
  auto& prof2Flag = Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth;
  std::uint64_t base = 0x0102030405060708u;
  for (const GroupCase& c : Groups()) {
    SCOPED_TRACE(c.name);
    base = base * 5u + 0x1010101010101010u;
    // Group 33 is the one whose callback must also raise the activation count of the Prof2
    // component.
    const bool triggers = c.group == 33;
    std::memset(c.buffer, 0xA5, c.size);
    const std::vector<uint8> old = BytesOf(c.buffer, c.size);
    prof2Flag = 0;

    Rte_Initialized = FALSE;
    g_comValue = base;
    if (c.status != nullptr) *c.status = 65;
    c.callback();
    EXPECT_TRUE(g_rxCalls.empty());
    EXPECT_EQ(BytesOf(c.buffer, c.size), old);
    EXPECT_EQ(prof2Flag, 0);

    // Com's answer is not used: the group is copied whatever it says.
    Rte_Initialized = TRUE;
    g_comResult = E_NOT_OK;
    ExpectStoredUnder(c.lock, c.callback, c.buffer, Expected(c, base));
    // One call for the group and one for each element, nine for a group of eight signals.
    ASSERT_EQ(g_rxCalls.size(), c.layout.size() + 1u);
    // The group has to be received first: that call fills the shadow buffer from which the single
    // group signals are then read.
    EXPECT_EQ(g_rxCalls[0].kind, RxCall::Group);
    EXPECT_EQ(g_rxCalls[0].id, c.group);
    for (std::size_t k = 0; k < c.layout.size(); ++k) {
      EXPECT_EQ(g_rxCalls[k + 1].kind, RxCall::Shadow);
      // The ids must follow the layout order without a gap, so a signal read twice or left out is
      // found here.
      EXPECT_EQ(g_rxCalls[k + 1].id, c.firstSignal + static_cast<int>(k));
    }
    if (c.status != nullptr) {
      EXPECT_EQ(*c.status, 0);
    }
    EXPECT_EQ(prof2Flag, triggers ? 1 : 0) << "only the protected record triggers its component";
    g_comResult = E_OK;
    g_rxCalls.clear();
    std::memset(c.buffer, 0, c.size);
  }
  prof2Flag = 0;
}

TEST_F(RteComCbkTest, InvalidationKeepsTheValueMarkedInvalid) {
  struct Case {
    const char* name;
    void (*invalidate)();
    bool isGroup;
    int id;  // signal, or first group signal
    void* buffer;
    std::size_t size;
    Std_ReturnType* status;
  };
  const Case cases[] = {
      {"SG_0", Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0, true, 59, &Rte_Rx_000000_CanData,
       sizeof(Rte_Rx_000000_CanData), STATUS(000000_CanData)},
      {"SG_1", Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1, true, 67, &Rte_Rx_000001_CanData,
       sizeof(Rte_Rx_000001_CanData), STATUS(000001_CanData)},
      {"Sig_0", Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0, false, 28, &Rte_Rx_000020_CanData,
       sizeof(Rte_Rx_000020_CanData), STATUS(000020_CanData)},
      {"Sig_1", Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1, false, 29, &Rte_Rx_000021_CanData,
       sizeof(Rte_Rx_000021_CanData), STATUS(000021_CanData)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Depends on the id, so the cases differ: signal 28 is given 0x5C.
    g_comValue = 0x40 + static_cast<std::uint64_t>(c.id);
    // The value Com holds for the invalidated signal or group.
    std::vector<uint8> value(c.size, 0);
    if (c.isGroup) {
      // The group starting at signal 59 has eight elements and the one starting at 67 has two.
      // Another group added to the cases would need its own count here.
      const std::size_t element = c.size / (c.id == 59 ? 8u : 2u);
      for (std::size_t k = 0; k * element < c.size; ++k) {
        // Follows the fake's rule of value plus signal id. The group at 59 has 0x7B as its value,
        // so its first bytes are 0xB6 and 0xB7.
        const auto v = Low(g_comValue + c.id + k, element);
        std::copy(v.begin(), v.end(), value.begin() + static_cast<std::ptrdiff_t>(k * element));
      }
    } else {
      value = Low(g_comValue, c.size);
    }

    Rte_Initialized = FALSE;
    c.invalidate();
    // The status was 0 from SetUp; a stopped RTE must not mark the buffer invalid.
    EXPECT_EQ(*c.status, 0);

    Rte_Initialized = TRUE;
    *c.status = 64;  // timed out before
    ExpectStoredUnder(Lock::Os, c.invalidate, c.buffer, value);
    EXPECT_EQ(*c.status, 1) << "invalid, no longer timed out";

    // A refused signal read leaves value and status; a group is copied anyway.
    g_comResult = E_NOT_OK;
    *c.status = 0;
    // Com's value now differs from the stored one by 1. A copied group therefore no longer equals
    // the old bytes, while a signal whose read was refused still does.
    g_comValue += 1u;
    c.invalidate();
    EXPECT_EQ(*c.status, c.isGroup ? 1 : 0);
    EXPECT_EQ(BytesOf(c.buffer, c.size) == value, !c.isGroup);
    g_comResult = E_OK;
    g_rxCalls.clear();
    std::memset(c.buffer, 0, c.size);
  }
}

TEST_F(RteComCbkTest, TimeoutsMarkOnlyTheirOwnBufferWithoutALock) {
  // Timeouts are paired with the status byte they may change; the value in the buffer is not
  // touched by this test.
  const std::pair<void (*)(), Std_ReturnType*> cases[] = {
      {Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Sig_0, STATUS(000022_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0, STATUS(000002_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_1, STATUS(000003_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_2, STATUS(000004_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_3, STATUS(000005_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_4, STATUS(000006_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1, STATUS(000001_CanData)},
      {Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TimeBase_SG_0, STATUS(000007_CanData)},
      {Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0, STATUS(000020_CanData)},
      {Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1, STATUS(000021_CanData)},
  };
  for (const auto& [timeout, status] : cases) {
    for (Std_ReturnType* s : AllStatus()) *s = 0;
    *status = 1;  // invalid: the bit stays

    Rte_Initialized = FALSE;
    timeout();
    // The invalid bit set above must still stand alone: a stopped RTE adds no timeout to it.
    EXPECT_EQ(*status, 1) << "stopped RTE";

    Rte_Initialized = TRUE;
    timeout();
    for (Std_ReturnType* s : AllStatus()) {
      // The timeout bit is added to the invalid bit, 1 + 64 = 65. All other status bytes are
      // looked at too, so a callback wired to the wrong buffer fails twice, once for each byte.
      EXPECT_EQ(*s, s == status ? 65 : 0) << "status of another buffer changed";
    }
  }
  // Nothing in the loop resets the counters, so a lock taken by any of the timeouts above would
  // still show here.
  EXPECT_EQ(g_osLockCount + g_allLockCount, 0);
  EXPECT_TRUE(g_rxCalls.empty()) << "a timeout reads nothing from Com";
}

#undef STATUS

}  // namespace
