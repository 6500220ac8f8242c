// E2E profiles: counter evaluation, header layouts, the worked examples,
// configuration and input errors, and the mapping to the state machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Crc.h"
#include "E2E.h"

namespace {

// Compares the raw object representation, padding included, so both sides should come from the
// same object. The tests compare a state with a copy taken just before the call, which catches a
// change in any field without naming the fields.
template <typename T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Mirrors the bit order of one byte: bit i moves to bit 7 - i. For example 0x01 becomes 0x80, and
// 21 (0x15) becomes 0xA8. The profile 6 and 7 tests use it to build the expected header bytes,
// which are stored bit-reversed.
uint8 rev(uint8 v) {
  uint8 r = 0;
  for (int i = 0; i < 8; ++i) {
    if (v & (1u << i)) r = static_cast<uint8>(r | (0x80u >> i));
  }
  return r;
}

// ---------------------------------------------------------------- profile 2

E2E_P02ConfigType p02Config(uint8 maxDeltaInit, uint8 maxNoNew, uint8 syncInit) {
  // DataLength counts bits, so 64 matches the 8-byte frames used by the profile 2 tests. The
  // remaining fields start at zero.
  E2E_P02ConfigType c{};
  c.DataLength = 64;
  // Gives 16 different ids, 0x40 to 0x6D in steps of 3, one for each counter value. A CRC taken
  // with the wrong list entry then uses a different id byte.
  for (uint8 i = 0; i < 16; ++i) c.DataIDList[i] = static_cast<uint8>(0x40 + 3 * i);
  c.MaxDeltaCounterInit = maxDeltaInit;
  c.MaxNoNewOrRepeatedData = maxNoNew;
  c.SyncCounterInit = syncInit;
  return c;
}

// Builds a valid 8-byte frame carrying exactly the given counter. Protect writes the counter held
// in the state and advances it afterwards, so seeding a local state with 3 yields a frame with
// counter 3. Byte 0 receives the CRC and the low nibble of byte 1 the counter; the high nibble 0xF
// is payload. The counter must be 0 to 15, otherwise Protect refuses it.
std::array<uint8, 8> p02Frame(const E2E_P02ConfigType& c, uint8 counter) {
  std::array<uint8, 8> d{0, 0xF0, 1, 2, 3, 4, 5, 6};
  E2E_P02ProtectStateType ps{counter};
  EXPECT_EQ(E2E_P02Protect(&c, &ps, d.data()), E2E_E_OK);
  return d;
}

// Negative, so that it cannot collide with a real counter between 0 and 15.
constexpr int kNoData = -1;
constexpr int kBadCrc = -2;  // a frame with counter 6 and one data bit changed

// One reception and the verdict expected after it. Steps of a case run on the same check state, so
// each expectation depends on the steps before it.
struct P02Step {
  int counter;
  uint8 status;
  int lastValid;  // -1: not checked
  int lostData;   // -1: not checked
};

// A configuration plus a sequence of receptions. The three limits go to p02Config in the order in
// which they are declared here.
struct P02Case {
  const char* name;
  uint8 maxDeltaInit, maxNoNew, syncInit;
  bool zeroState;  // all-zero state, as left by static initialisation, instead of CheckInit
  std::vector<P02Step> steps;
};

// Feeds each sequence through one check state. With an initial allowed delta of 1, the allowance
// is expected to grow by one per check since the last accepted frame: after 4 is accepted, the
// repeated 4 raises it to 2 and the next reception to 3. Counter 7 (delta 3) is therefore still
// accepted with two frames lost, while counter 8 (delta 4) is a wrong sequence.
TEST(E2EP02, CheckSequences) {
  // With SyncCounterInit 0 a wrong sequence leaves the last valid counter alone (8 after 4 keeps
  // 4). With 2 the jump to 9 is taken over, and the next two good frames report SYNC before OK
  // returns. Exceeding MaxNoNewOrRepeatedData also leads to SYNC: two empty receptions against a
  // limit of 1 make the next frame SYNC even though SyncCounterInit is 0.
  const P02Case cases[] = {
      {"allowed delta grows while waiting", 1, 1, 0, false,
       {{3, E2E_P02STATUS_INITIAL, 3, -1},
        {4, E2E_P02STATUS_OK, 4, 0},
        {4, E2E_P02STATUS_REPEATED, 4, -1},
        {7, E2E_P02STATUS_OKSOMELOST, 7, 2}}},
      {"delta beyond the allowed one", 1, 1, 0, false,
       {{3, E2E_P02STATUS_INITIAL, 3, -1},
        {4, E2E_P02STATUS_OK, 4, -1},
        {4, E2E_P02STATUS_REPEATED, 4, -1},
        {8, E2E_P02STATUS_WRONGSEQUENCE, 4, -1}}},
      {"counter wraps from 15 to 0", 1, 15, 0, false,
       {{15, E2E_P02STATUS_INITIAL, 15, -1}, {0, E2E_P02STATUS_OK, 0, 0}, {2, E2E_P02STATUS_OKSOMELOST, 2, 1}}},
      {"wrong CRC keeps the last valid counter", 1, 15, 0, false,
       {{5, E2E_P02STATUS_INITIAL, 5, -1}, {kBadCrc, E2E_P02STATUS_WRONGCRC, 5, -1}, {6, E2E_P02STATUS_OK, 6, 0}}},
      {"sync counter after a wrong sequence", 2, 5, 2, false,
       {{0, E2E_P02STATUS_INITIAL, 0, -1},
        {1, E2E_P02STATUS_OK, 1, -1},
        {9, E2E_P02STATUS_WRONGSEQUENCE, 9, -1},
        {10, E2E_P02STATUS_SYNC, 10, -1},
        {11, E2E_P02STATUS_SYNC, 11, -1},
        {12, E2E_P02STATUS_OK, 12, -1}}},
      {"too many receptions without new data", 2, 1, 0, false,
       {{0, E2E_P02STATUS_INITIAL, 0, -1},
        {kNoData, E2E_P02STATUS_NONEWDATA, 0, -1},
        {kNoData, E2E_P02STATUS_NONEWDATA, 0, -1},
        {1, E2E_P02STATUS_SYNC, 1, -1},
        {2, E2E_P02STATUS_OK, 2, -1}}},
      {"zeroed state: counter 1 is the successor", 15, 15, 0, true, {{1, E2E_P02STATUS_OK, 1, 0}}},
      {"zeroed state: counter 0 repeats", 15, 15, 0, true, {{0, E2E_P02STATUS_REPEATED, 0, -1}}},
      {"zeroed state: counter 3 is out of sequence", 15, 15, 0, true,
       {{3, E2E_P02STATUS_WRONGSEQUENCE, 0, -1}}},
  };
  for (const P02Case& k : cases) {
    SCOPED_TRACE(k.name);
    const E2E_P02ConfigType c = p02Config(k.maxDeltaInit, k.maxNoNew, k.syncInit);
    E2E_P02CheckStateType s{};
    // After CheckInit the first good frame reports INITIAL whatever its counter. A zeroed state
    // skips that and compares with last valid counter 0 at once. Its allowance is 1 at the first
    // check, not the configured 15, which is why counter 1 is OK and counter 3 is out of sequence.
    if (!k.zeroState) {
      ASSERT_EQ(E2E_P02CheckInit(&s), E2E_E_OK);
    }
    for (size_t i = 0; i < k.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const P02Step& st = k.steps[i];
      // For kNoData the mask turns -1 into 15, so the buffer holds a well-formed frame with
      // counter 15. The check must ignore it because NewDataAvailable is FALSE, and the last valid
      // counter stays at 0.
      std::array<uint8, 8> d = p02Frame(c, st.counter == kBadCrc ? 6 : static_cast<uint8>(st.counter & 0x0F));
      // The bit is flipped after Protect has stored the CRC, so the counter nibble still reads 6
      // but the CRC no longer fits.
      if (st.counter == kBadCrc) d[5] ^= 0x10u;
      // Set before every check, so that a step never depends on the flag value left by the
      // previous one.
      s.NewDataAvailable = st.counter == kNoData ? FALSE : TRUE;
      // The return value only tells whether the inputs were usable. A bad CRC or a wrong sequence
      // still returns E2E_E_OK and appears in Status alone.
      ASSERT_EQ(E2E_P02Check(&c, &s, d.data()), E2E_E_OK);
      EXPECT_EQ(s.Status, st.status);
      // Negative expectations mark fields that the step leaves open; the guard keeps -1 from being
      // compared with the unsigned state field.
      if (st.lastValid >= 0) {
        EXPECT_EQ(s.LastValidCounter, st.lastValid);
      }
      if (st.lostData >= 0) {
        EXPECT_EQ(s.LostData, st.lostData);
      }
    }
  }
}

// Starts at the largest counter, so that one call shows both the value written (15) and the wrap
// of the stored counter to 0. The second call then sends 0 and leaves 1.
TEST(E2EP02, ProtectWritesCounterAndWraps) {
  const E2E_P02ConfigType c = p02Config(1, 1, 0);
  E2E_P02ProtectStateType ps{15};
  std::array<uint8, 8> d{0, 0xA5, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(E2E_P02Protect(&c, &ps, d.data()), E2E_E_OK);
  EXPECT_EQ(d[1], 0xAFu);  // high nibble kept
  EXPECT_EQ(ps.Counter, 0u);
  // Recomputes the CRC independently: bytes 1 to 7 first, then one id byte chained on with the
  // first-call flag FALSE. The id is entry 15, chosen by the counter that was sent, not by the
  // stored counter, which is already 0 here.
  const uint8 crc = Crc_CalculateCRC8H2F(&d[1], 7, 0xFF, TRUE);
  EXPECT_EQ(d[0], Crc_CalculateCRC8H2F(&c.DataIDList[15], 1, crc, FALSE));
  ASSERT_EQ(E2E_P02Protect(&c, &ps, d.data()), E2E_E_OK);
  EXPECT_EQ(d[1], 0xA0u);
  EXPECT_EQ(ps.Counter, 1u);
}

// Start states: every protect counter at 0; the check counters of profiles 5
// to 7 at their largest value with status ERROR. No state: refused.
TEST(E2EInit, StatesStartWhereTheFirstFrameExpectsThem) {
  // The counters begin at 7, so an initialisation that did nothing would fail the comparison with
  // zero below.
  E2E_P01ProtectStateType p1{7};
  E2E_P05ProtectStateType p5{7};
  E2E_P06ProtectStateType p6{7};
  E2E_P07ProtectStateType p7{7};
  EXPECT_EQ(E2E_P01ProtectInit(&p1), E2E_E_OK);
  EXPECT_EQ(E2E_P05ProtectInit(&p5), E2E_E_OK);
  EXPECT_EQ(E2E_P06ProtectInit(&p6), E2E_E_OK);
  EXPECT_EQ(E2E_P07ProtectInit(&p7), E2E_E_OK);
  // The counters differ in width between the profiles; widening them to uint32 lets one array
  // comparison cover all four.
  EXPECT_EQ((std::array<uint32, 4>{p1.Counter, p5.Counter, p6.Counter, p7.Counter}), (std::array<uint32, 4>{}));

  // Both fields start at values other than the expected ones, so each must really be written by
  // CheckInit.
  E2E_P05CheckStateType c5{E2E_P05STATUS_OK, 7};
  E2E_P06CheckStateType c6{E2E_P06STATUS_OK, 7};
  E2E_P07CheckStateType c7{E2E_P07STATUS_OK, 7};
  EXPECT_EQ(E2E_P05CheckInit(&c5), E2E_E_OK);
  EXPECT_EQ(E2E_P06CheckInit(&c6), E2E_E_OK);
  EXPECT_EQ(E2E_P07CheckInit(&c7), E2E_E_OK);
  // The largest value is one step before 0 in modular counting. The first frame of a freshly
  // initialised sender, with counter 0, is thus a delta of one: 0xFF + 1 wraps to 0 in 8 bits, and
  // the same holds for profile 7 in 32 bits.
  EXPECT_EQ(c5.Counter, 0xFFu);
  EXPECT_EQ(c6.Counter, 0xFFu);
  EXPECT_EQ(c7.Counter, 0xFFFFFFFFu);
  EXPECT_EQ(c5.Status, E2E_P05STATUS_ERROR);
  EXPECT_EQ(c6.Status, E2E_P06STATUS_ERROR);
  EXPECT_EQ(c7.Status, E2E_P07STATUS_ERROR);

  for (Std_ReturnType r : {E2E_P01ProtectInit(nullptr), E2E_P05ProtectInit(nullptr), E2E_P06ProtectInit(nullptr),
                           E2E_P07ProtectInit(nullptr), E2E_P01CheckInit(nullptr), E2E_P05CheckInit(nullptr),
                           E2E_P06CheckInit(nullptr), E2E_P07CheckInit(nullptr)}) {
    EXPECT_EQ(r, E2E_E_INPUTERR_NULL);
  }
}

// Refusals must leave no trace: the data buffer is compared once after all refused Protect calls,
// and the check state after each refusal for a bad configuration or a bad state field.
TEST(E2EP02, RefusesNullAndOutOfRangeInputsWithoutChanges) {
  const E2E_P02ConfigType good = p02Config(1, 1, 0);
  std::array<uint8, 8> d{};
  const std::array<uint8, 8> d0 = d;
  E2E_P02ProtectStateType ps{0};
  EXPECT_EQ(E2E_P02Protect(nullptr, &ps, d.data()), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_P02Protect(&good, nullptr, d.data()), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_P02Protect(&good, &ps, nullptr), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_P02ProtectInit(nullptr), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_P02CheckInit(nullptr), E2E_E_INPUTERR_NULL);

  E2E_P02ConfigType shortLen = good;
  // 8 bits are whole bytes but too short, because the CRC fills byte 0 and the counter needs byte
  // 1.
  shortLen.DataLength = 8;
  E2E_P02ConfigType oddLen = good;
  // 60 bits are long enough but not a multiple of 8.
  oddLen.DataLength = 60;
  E2E_P02ConfigType bigDelta = good;
  // One above the largest value of a 4-bit counter, 15.
  bigDelta.MaxDeltaCounterInit = 16;
  for (const E2E_P02ConfigType* c : {&shortLen, &oddLen, &bigDelta}) {
    EXPECT_EQ(E2E_P02Protect(c, &ps, d.data()), E2E_E_INPUTERR_WRONG);
    E2E_P02CheckStateType s{};
    E2E_P02CheckInit(&s);
    const E2E_P02CheckStateType s0 = s;
    EXPECT_EQ(E2E_P02Check(c, &s, d.data()), E2E_E_INPUTERR_WRONG);
    EXPECT_TRUE(sameBytes(s, s0));
  }
  // Protect also checks its own state. A counter of 16 does not fit into the nibble and must be
  // refused, not truncated to 0.
  ps.Counter = 16;
  EXPECT_EQ(E2E_P02Protect(&good, &ps, d.data()), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(d, d0);

  E2E_P02CheckStateType s{};
  E2E_P02CheckInit(&s);
  // This expects a null refusal straight after CheckInit, so it relies on CheckInit leaving
  // NewDataAvailable set; with the flag FALSE a null pointer is accepted, as nullDataCase shows.
  EXPECT_EQ(E2E_P02Check(&good, &s, nullptr), E2E_E_INPUTERR_NULL);
  s.MaxDeltaCounter = 16;
  // The copy is taken after the field was spoiled, so the comparison also shows that Check does
  // not repair the state.
  E2E_P02CheckStateType s0 = s;
  EXPECT_EQ(E2E_P02Check(&good, &s, d.data()), E2E_E_INPUTERR_WRONG);
  EXPECT_TRUE(sameBytes(s, s0));
  // Reinitialised, so that LastValidCounter is the only field out of range in the next call.
  E2E_P02CheckInit(&s);
  s.LastValidCounter = 16;
  s0 = s;
  EXPECT_EQ(E2E_P02Check(&good, &s, d.data()), E2E_E_INPUTERR_WRONG);
  EXPECT_TRUE(sameBytes(s, s0));
}

TEST(E2EP02, NoNewDataDoesNotReadTheData) {
  const E2E_P02ConfigType c = p02Config(1, 1, 0);
  E2E_P02CheckStateType s{};
  E2E_P02CheckInit(&s);
  s.NewDataAvailable = FALSE;
  const std::vector<uint8> placeholder(1, 0);  // a read behind it would be caught by ASan
  ASSERT_EQ(E2E_P02Check(&c, &s, placeholder.data()), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P02STATUS_NONEWDATA);
  // A reception without data is still counted: it raises both the number of useless receptions and
  // the allowed delta, each from 0 to 1.
  EXPECT_EQ(s.NoNewOrRepeatedDataCounter, 1u);
  EXPECT_EQ(s.MaxDeltaCounter, 1u);
}

// ---------------------------------------------------------------- profile 1

E2E_P01ConfigType p01Config(E2E_P01DataIDMode mode) {
  // Offsets and length are in bits. The layout puts the CRC in byte 0 and shares byte 1 between
  // the counter and the id nibble, in 8 bytes of data.
  E2E_P01ConfigType c{};
  c.CounterOffset = 8;        // low nibble of byte 1
  c.CRCOffset = 0;
  // Its four hex digits all differ, so a test can tell which nibble of the id was transmitted.
  c.DataID = 0x1234;
  c.DataIDNibbleOffset = 12;  // high nibble of byte 1
  c.DataIDMode = mode;
  c.DataLength = 64;
  c.MaxDeltaCounterInit = 2;
  c.MaxNoNewOrRepeatedData = 14;
  c.SyncCounterInit = 0;
  return c;
}

// A receiver without new data may pass no data at all: the check counts the
// missing data as for any other pointer. New data behind a null pointer are
// refused before anything changes.
template <typename Config, typename State>
void nullDataCase(const char* name, const Config& c, Std_ReturnType (*init)(State*),
                  Std_ReturnType (*check)(const Config*, State*, const uint8*), uint8 noNewData) {
  // The function pointers let both profiles run the same steps; this only needs their states to
  // use the same names for the flag, the status and the two counters.
  SCOPED_TRACE(name);
  State s{};
  ASSERT_EQ(init(&s), E2E_E_OK);
  s.NewDataAvailable = FALSE;
  // Two rounds show that the values count up instead of being set once. Profile 1 is configured
  // with MaxDeltaCounterInit 2 but must report 1 after the first round, so the allowance starts
  // from 0 and not from the configuration.
  for (uint8 round = 1; round <= 2; ++round) {
    ASSERT_EQ(check(&c, &s, nullptr), E2E_E_OK);
    EXPECT_EQ(s.Status, noNewData);
    EXPECT_EQ(s.NoNewOrRepeatedDataCounter, round);
    EXPECT_EQ(s.MaxDeltaCounter, round);
  }
  s.NewDataAvailable = TRUE;
  // Taken after the flag is set, so the flag itself does not show up as a difference.
  const State s0 = s;
  EXPECT_EQ(check(&c, &s, nullptr), E2E_E_INPUTERR_NULL);
  EXPECT_TRUE(sameBytes(s, s0));
}

TEST(E2EP012, NullDataWithoutNewDataIsNoNewData) {
  nullDataCase("profile 1", p01Config(E2E_P01_DATAID_BOTH), E2E_P01CheckInit, E2E_P01Check,
               E2E_P01STATUS_NONEWDATA);
  nullDataCase("profile 2", p02Config(1, 1, 0), E2E_P02CheckInit, E2E_P02Check, E2E_P02STATUS_NONEWDATA);
}

// Sends 17 frames through one sender and one receiver. Passes 0 to 14 carry counters 0 to 14, pass
// 15 carries 0 again and pass 16 carries 1, so the wrap is crossed and then continued. Unlike
// profile 2, the value 15 never appears.
TEST(E2EP01, CounterRunsZeroToFourteenAndChecksModuloFifteen) {
  const E2E_P01ConfigType c = p01Config(E2E_P01_DATAID_BOTH);
  E2E_P01ProtectStateType ps{};
  ASSERT_EQ(E2E_P01ProtectInit(&ps), E2E_E_OK);
  E2E_P01CheckStateType s{};
  ASSERT_EQ(E2E_P01CheckInit(&s), E2E_E_OK);
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    std::array<uint8, 8> d{0, 0, 9, 8, 7, 6, 5, 4};
    ASSERT_EQ(E2E_P01Protect(&c, &ps, d.data()), E2E_E_OK);
    EXPECT_EQ(d[1] & 0x0F, i % 15);
    s.NewDataAvailable = TRUE;
    ASSERT_EQ(E2E_P01Check(&c, &s, d.data()), E2E_E_OK);
    EXPECT_EQ(s.Status, i == 0 ? E2E_P01STATUS_INITIAL : E2E_P01STATUS_OK);  // 14 -> 0 is a step of one
  }
}

// Bit offsets choose byte and nibble: 20 is 2 * 8 + 4, the high nibble of byte 2, and 24 is 3 * 8,
// the low nibble of byte 3. The id 0x1234 sends the 2, the low nibble of its high byte.
TEST(E2EP01, NibblePositionsFollowTheOffsets) {
  E2E_P01ConfigType c = p01Config(E2E_P01_DATAID_NIBBLE);
  E2E_P01ProtectStateType ps{7};
  std::array<uint8, 8> d{};
  ASSERT_EQ(E2E_P01Protect(&c, &ps, d.data()), E2E_E_OK);
  EXPECT_EQ(d[1], 0x27u);  // data id nibble 2 above counter 7

  c.CounterOffset = 20;  // high nibble of byte 2
  c.DataIDNibbleOffset = 24;  // low nibble of byte 3
  // With all bits set, the untouched half of each shared byte must remain 0xF: counter 5 gives
  // 0x5F and id nibble 2 gives 0xF2.
  d.fill(0xFF);
  ps.Counter = 5;
  ASSERT_EQ(E2E_P01Protect(&c, &ps, d.data()), E2E_E_OK);
  EXPECT_EQ(d[2], 0x5Fu);
  EXPECT_EQ(d[3], 0xF2u);
  E2E_P01CheckStateType s{};
  E2E_P01CheckInit(&s);
  // The check must find counter and id nibble at the moved offsets; INITIAL means that the frame
  // was accepted as the first one.
  ASSERT_EQ(E2E_P01Check(&c, &s, d.data()), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P01STATUS_INITIAL);
}

// Profile 1 counts from 0 to 14, so 15 is an invalid input and not a sequence error. The check
// reports it through the return value and leaves the state, Status included, as it was; Protect
// refuses the same value in its own state.
TEST(E2EP01, CounterFifteenIsRefusedWithoutChanges) {
  const E2E_P01ConfigType c = p01Config(E2E_P01_DATAID_BOTH);
  E2E_P01CheckStateType s{};
  E2E_P01CheckInit(&s);
  std::array<uint8, 8> d{0, 0x0F, 1, 2, 3, 4, 5, 6};
  const E2E_P01CheckStateType s0 = s;
  EXPECT_EQ(E2E_P01Check(&c, &s, d.data()), E2E_E_INPUTERR_WRONG);
  EXPECT_TRUE(sameBytes(s, s0));
  E2E_P01ProtectStateType ps{15};
  EXPECT_EQ(E2E_P01Protect(&c, &ps, d.data()), E2E_E_INPUTERR_WRONG);
}

TEST(E2EP01, ConfigurationRules) {
  // Each rule changes one field of an otherwise valid configuration, so a refusal can be traced to
  // that field. The lambdas capture nothing and therefore convert to plain function pointers.
  struct Rule {
    const char* name;
    void (*spoil)(E2E_P01ConfigType&);
  };
  // The data cover bits 0 to 63 and the CRC bits 0 to 7. Offset 4 is a proper nibble position but
  // lies inside the CRC byte; 64 and 68 are aligned but behind the data; 10 is no multiple of 4.
  const Rule rules[] = {
      {"MaxDeltaCounterInit above 14", [](E2E_P01ConfigType& c) { c.MaxDeltaCounterInit = 15; }},
      {"DataLength not whole bytes", [](E2E_P01ConfigType& c) { c.DataLength = 60; }},
      {"CRC offset not whole bytes", [](E2E_P01ConfigType& c) { c.CRCOffset = 4; }},
      {"counter offset not a nibble", [](E2E_P01ConfigType& c) { c.CounterOffset = 10; }},
      {"counter in the CRC byte", [](E2E_P01ConfigType& c) { c.CounterOffset = 4; }},
      {"counter behind the data", [](E2E_P01ConfigType& c) { c.CounterOffset = 64; }},
      {"CRC behind the data", [](E2E_P01ConfigType& c) { c.CRCOffset = 64; }},
      {"unknown data id mode", [](E2E_P01ConfigType& c) { c.DataIDMode = 4; }},
      {"data id nibble behind the data", [](E2E_P01ConfigType& c) { c.DataIDNibbleOffset = 68; }},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.name);
    // Mode NIBBLE is needed here, because the last rule has no effect in the other mode tested
    // below.
    E2E_P01ConfigType c = p01Config(E2E_P01_DATAID_NIBBLE);
    r.spoil(c);
    std::array<uint8, 8> d{};
    E2E_P01ProtectStateType ps{0};
    EXPECT_EQ(E2E_P01Protect(&c, &ps, d.data()), E2E_E_INPUTERR_WRONG);
    EXPECT_EQ(d, (std::array<uint8, 8>{}));
    E2E_P01CheckStateType s{};
    E2E_P01CheckInit(&s);
    EXPECT_EQ(E2E_P01Check(&c, &s, d.data()), E2E_E_INPUTERR_WRONG);
  }
  // The nibble position matters only in mode NIBBLE.
  E2E_P01ConfigType c = p01Config(E2E_P01_DATAID_BOTH);
  // The same offset that the rule table expects to be refused.
  c.DataIDNibbleOffset = 68;
  std::array<uint8, 8> d{};
  E2E_P01ProtectStateType ps{0};
  EXPECT_EQ(E2E_P01Protect(&c, &ps, d.data()), E2E_E_OK);
}

// ---------------------------------------------------------------- profile 5

TEST(E2EP05, CounterDeltasAndNoData) {
  // Offset and length are in bits, so 80 means 10 bytes. The last value is the largest accepted
  // delta, 2.
  E2E_P05ConfigType c{16, 80, 0x0815, 2};  // header at byte 2 of 10
  E2E_P05ProtectStateType ps{};
  E2E_P05ProtectInit(&ps);
  E2E_P05CheckStateType s{};
  ASSERT_EQ(E2E_P05CheckInit(&s), E2E_E_OK);
  EXPECT_EQ(s.Counter, 0xFFu);
  struct Step {
    int counter;  // -1: no data, -2: the next counter with one bit changed
    uint8 status;
  };
  // Each received counter is compared with the last one taken over. A damaged frame is not taken
  // over, so 4 after the error is still one step from 3. A wrong sequence is: 7 after 4 is a delta
  // of 3 and refused, but becomes the new reference, as does 255. That is why the final 0 is OK,
  // 255 + 1 wrapping to 0.
  const Step steps[] = {
      {0, E2E_P05STATUS_OK},         {0, E2E_P05STATUS_REPEATED},      {2, E2E_P05STATUS_OKSOMELOST},
      {3, E2E_P05STATUS_OK},         {-2, E2E_P05STATUS_ERROR},        {4, E2E_P05STATUS_OK},
      {-1, E2E_P05STATUS_NONEWDATA}, {7, E2E_P05STATUS_WRONGSEQUENCE}, {255, E2E_P05STATUS_WRONGSEQUENCE},
      {0, E2E_P05STATUS_OK},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.counter);
    std::array<uint8, 10> d{1, 2, 0, 0, 0, 6, 7, 8, 9, 10};
    if (st.counter == -1) {
      // Null data with length 0 is how this profile is told that nothing arrived; its state has no
      // separate flag in use here.
      ASSERT_EQ(E2E_P05Check(&c, &s, nullptr, 0), E2E_E_OK);
    } else {
      // The sender counter is set directly to produce repetitions and jumps. For -2 it is the
      // successor of the receiver's counter, so without the changed bit the frame would be OK.
      ps.Counter = static_cast<uint8>(st.counter == -2 ? s.Counter + 1 : st.counter);
      ASSERT_EQ(E2E_P05Protect(&c, &ps, d.data(), 10), E2E_E_OK);
      if (st.counter == -2) d[9] ^= 0x01u;
      ASSERT_EQ(E2E_P05Check(&c, &s, d.data(), 10), E2E_E_OK);
    }
    EXPECT_EQ(s.Status, st.status);
  }
}

// Profile 5 has a fixed length: 9 and 11 bytes are refused where 10 are configured. For Check,
// null data and length 0 belong together; either one alone is a wrong input, whereas Protect
// reports null data as a null error.
TEST(E2EP05, LengthAndConfigurationRules) {
  const E2E_P05ConfigType good{16, 80, 0x0815, 2};
  std::array<uint8, 10> d{};
  E2E_P05ProtectStateType ps{};
  E2E_P05CheckStateType s{};
  E2E_P05CheckInit(&s);
  EXPECT_EQ(E2E_P05Protect(&good, &ps, d.data(), 9), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P05Protect(&good, &ps, nullptr, 10), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_P05Check(&good, &s, d.data(), 11), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P05Check(&good, &s, d.data(), 0), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P05Check(&good, &s, nullptr, 10), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P05Check(&good, nullptr, d.data(), 10), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(s.Status, E2E_P05STATUS_ERROR);  // untouched since the initialisation
  // In order: 16 bits leave no room for the header, offset 12 is not a whole byte, length 84 is
  // not whole bytes, and a three-byte header at byte 8 would need byte 10 of a 10-byte frame.
  const E2E_P05ConfigType bad[] = {{16, 16, 1, 2}, {12, 80, 1, 2}, {16, 84, 1, 2}, {64, 80, 1, 2}};
  for (const E2E_P05ConfigType& c : bad) {
    // The length passed is the one the configuration asks for, so a length mismatch cannot be the
    // cause of the refusal.
    EXPECT_EQ(E2E_P05Protect(&c, &ps, d.data(), static_cast<uint16>(c.DataLength / 8)), E2E_E_INPUTERR_WRONG);
    // With a valid configuration this call would report no new data, so the refusal must come from
    // the configuration.
    EXPECT_EQ(E2E_P05Check(&c, &s, nullptr, 0), E2E_E_INPUTERR_WRONG);
  }
  const E2E_P05ConfigType last{56, 80, 1, 2};  // header in the last three bytes
  EXPECT_EQ(E2E_P05Protect(&last, &ps, d.data(), 10), E2E_E_OK);
}

// ---------------------------------------------------------------- profile 6

TEST(E2EP06, WorkedExampleHeader) {
  // Bit offset 64 places the five-byte header at bytes 8 to 12: CRC in 8 and 9, length in 10 and
  // 11, counter in 12. Minimum and maximum length are both 168 bits, or 21 bytes.
  const E2E_P06ConfigType c{64, 168, 168, 0x1234, 5};
  E2E_P06ProtectStateType ps{1};
  std::array<uint8, 21> d{};
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8>(0x30 + i);
  ASSERT_EQ(E2E_P06Protect(&c, &ps, d.data(), 21), E2E_E_OK);
  EXPECT_EQ(d[10], 0x00u);
  EXPECT_EQ(d[11], 0xA8u);  // 21 bit-reversed
  EXPECT_EQ(d[12], 0x80u);  // counter 1 bit-reversed
  EXPECT_EQ(ps.Counter, 2u);
  // CRC-16 over bytes 0-7 and 10-20, then the bit-reversed data id bytes, high first.
  uint16 crc = Crc_CalculateCRC16(d.data(), 8, 0xFFFF, TRUE);
  crc = Crc_CalculateCRC16(&d[10], 11, crc, FALSE);
  const uint8 id[2] = {rev(0x12), rev(0x34)};
  crc = Crc_CalculateCRC16(id, 2, crc, FALSE);
  // The CRC is stored high byte first, each byte bit-reversed like the rest of the header.
  EXPECT_EQ(d[8], rev(static_cast<uint8>(crc >> 8)));
  EXPECT_EQ(d[9], rev(static_cast<uint8>(crc & 0xFF)));
  // Everything outside bytes 8 to 12 must keep its pattern value.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(d[i], 0x30 + i);
  for (size_t i = 13; i < 21; ++i) EXPECT_EQ(d[i], 0x30 + i);

  E2E_P06CheckStateType s{};
  E2E_P06CheckInit(&s);
  // Makes counter 1 the direct successor. From the initial 0xFF it would be a step of two and
  // report lost frames instead of OK.
  s.Counter = 0;
  ASSERT_EQ(E2E_P06Check(&c, &s, d.data(), 21), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P06STATUS_OK);
  EXPECT_EQ(s.Counter, 1u);
}

TEST(E2EP06, LengthMustHoldTheHeader) {
  // Lengths from 5 to 45 bytes, header allowed up to byte 40.
  const E2E_P06ConfigType c{320, 40, 360, 1, 5};
  std::vector<uint8> d(45, 0);
  E2E_P06ProtectStateType ps{};
  E2E_P06CheckStateType s{};
  E2E_P06CheckInit(&s);
  // 44 bytes lie within the configured limits, yet the header at byte 40 needs bytes 40 to 44 and
  // so 45 bytes. The configured range alone is not enough to accept a length.
  EXPECT_EQ(E2E_P06Protect(&c, &ps, d.data(), 44), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P06Check(&c, &s, d.data(), 10), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P06Protect(&c, &ps, d.data(), 45), E2E_E_OK);
  EXPECT_EQ(E2E_P06Check(&c, &s, d.data(), 45), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P06STATUS_OK);
  EXPECT_EQ(E2E_P06Check(&c, &s, d.data(), 46), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P06Check(&c, &s, nullptr, 0), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P06STATUS_NONEWDATA);
  // In order: a minimum of 4 bytes cannot hold the five-byte header, the minimum exceeds the
  // maximum, offset 4 is not a whole byte, and a header at byte 6 ends behind the maximum of 10
  // bytes.
  const E2E_P06ConfigType bad[] = {{0, 32, 64, 1, 5}, {0, 48, 40, 1, 5}, {4, 40, 80, 1, 5}, {48, 40, 80, 1, 5}};
  for (const E2E_P06ConfigType& b : bad) EXPECT_EQ(E2E_P06Check(&b, &s, nullptr, 0), E2E_E_INPUTERR_WRONG);
}

// ---------------------------------------------------------------- profile 7

TEST(E2EP07, HeaderLayoutAndFirstCheck) {
  // The header starts at byte 2 of 26 and takes 20 bytes: CRC in 2 to 9, length in 10 to 13,
  // counter in 14 to 17, data id in 18 to 21.
  const E2E_P07ConfigType c{0x0A0B0C0Du, 16, 208, 208, 3};
  E2E_P07ProtectStateType ps{};
  ASSERT_EQ(E2E_P07ProtectInit(&ps), E2E_E_OK);
  std::array<uint8, 26> d{};
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8>(i * 7);
  ASSERT_EQ(E2E_P07Protect(&c, &ps, d.data(), 26), E2E_E_OK);
  const uint8 len[4] = {0, 0, 0, rev(26)};
  const uint8 counter[4] = {0, 0, 0, 0};
  const uint8 id[4] = {rev(0x0A), rev(0x0B), rev(0x0C), rev(0x0D)};
  EXPECT_EQ(std::memcmp(&d[10], len, 4), 0);
  EXPECT_EQ(std::memcmp(&d[14], counter, 4), 0);
  EXPECT_EQ(std::memcmp(&d[18], id, 4), 0);
  // The CRC skips its own field: bytes 0 and 1 first, then the 16 bytes from 10 to the end. The id
  // is not appended as in profile 6, because it already stands in the header.
  uint64 crc = Crc_CalculateCRC64(d.data(), 2, 0, TRUE);
  crc = Crc_CalculateCRC64(&d[10], 16, crc, FALSE);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d[2 + i], rev(static_cast<uint8>(crc >> (56 - 8 * i))));

  // The first check after the initialisation accepts counter 0: all ones + 1.
  E2E_P07CheckStateType s{};
  ASSERT_EQ(E2E_P07CheckInit(&s), E2E_E_OK);
  ASSERT_EQ(E2E_P07Check(&c, &s, d.data(), 26), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P07STATUS_OK);
  ASSERT_EQ(E2E_P07Protect(&c, &ps, d.data(), 26), E2E_E_OK);
  EXPECT_EQ(d[17], 0x80u);  // counter 1
  ASSERT_EQ(E2E_P07Check(&c, &s, d.data(), 26), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P07STATUS_OK);

  // A receiver expecting another data id refuses the data, although the CRC fits.
  E2E_P07ConfigType other = c;
  other.DataID = 0x0A0B0C0Eu;
  // The frame still carries counter 1, which the state has already accepted, so with the right id
  // it would be a repetition. The mismatch must win and leave the counter at 1.
  ASSERT_EQ(E2E_P07Check(&other, &s, d.data(), 26), E2E_E_OK);
  EXPECT_EQ(s.Status, E2E_P07STATUS_ERROR);
  EXPECT_EQ(s.Counter, 1u);
}

TEST(E2EP07, CounterWrapsAtThirtyTwoBits) {
  const E2E_P07ConfigType c{7, 0, 160, 320, 10};
  // The sender starts at 0xFFFFFFFE, one ahead of the receiver. The three frames carry 0xFFFFFFFE,
  // 0xFFFFFFFF and 0, each a step of one.
  E2E_P07ProtectStateType ps{0xFFFFFFFEu};
  E2E_P07CheckStateType s{E2E_P07STATUS_ERROR, 0xFFFFFFFDu};
  const uint8 expected[] = {E2E_P07STATUS_OK, E2E_P07STATUS_OK, E2E_P07STATUS_OK};
  for (uint8 e : expected) {
    std::vector<uint8> d(30, 0x11);
    ASSERT_EQ(E2E_P07Protect(&c, &ps, d.data(), 30), E2E_E_OK);
    ASSERT_EQ(E2E_P07Check(&c, &s, d.data(), 30), E2E_E_OK);
    EXPECT_EQ(s.Status, e);
  }
  EXPECT_EQ(s.Counter, 0u);
  EXPECT_EQ(ps.Counter, 1u);
  std::vector<uint8> d(30, 0);
  // The limits are 160 and 320 bits, or 20 and 40 bytes; 19 and 41 lie just outside. The vector
  // holds only 30 bytes, so 41 has to be refused before the data are touched.
  EXPECT_EQ(E2E_P07Protect(&c, &ps, d.data(), 19), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_P07Protect(&c, &ps, d.data(), 41), E2E_E_INPUTERR_WRONG);
}

// --------------------------------------- counter verdicts (profiles 6, 7)

// The counter after the last accepted one is OK, the same one REPEATED, a
// step up to MaxDeltaCounter OKSOMELOST, a larger one WRONGSEQUENCE; each
// check takes the received counter over. Profile 7 counts in 32 bits, so a
// step of 256 is not a repetition there.
TEST(E2EP067, CounterVerdicts) {
  struct Step {
    uint32 counter;
    uint8 status;
  };
  // The limit is 5 and both receivers start at 4. 8 to 13 is a step of exactly 5 and still
  // accepted, 13 to 19 is 6 and not. 20 is OK only because the refused 19 was taken over. Going
  // back to 19 is a step of 255 in 8 bits and of 0xFFFFFFFF in 32 bits, both beyond the limit.
  const Step steps[] = {
      {5, E2E_P06STATUS_OK},         {5, E2E_P06STATUS_REPEATED},      {8, E2E_P06STATUS_OKSOMELOST},
      {13, E2E_P06STATUS_OKSOMELOST}, {19, E2E_P06STATUS_WRONGSEQUENCE}, {20, E2E_P06STATUS_OK},
      {19, E2E_P06STATUS_WRONGSEQUENCE},
  };
  const E2E_P06ConfigType c6{0, 80, 80, 0x0102, 5};
  const E2E_P07ConfigType c7{0x01020304u, 0, 240, 240, 5};
  E2E_P06CheckStateType s6{E2E_P06STATUS_ERROR, 4};
  E2E_P07CheckStateType s7{E2E_P07STATUS_ERROR, 4};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.counter);
    std::vector<uint8> d6(10, 0x5A), d7(30, 0xA5);
    E2E_P06ProtectStateType ps6{static_cast<uint8>(st.counter)};
    E2E_P07ProtectStateType ps7{st.counter};
    ASSERT_EQ(E2E_P06Protect(&c6, &ps6, d6.data(), 10), E2E_E_OK);
    ASSERT_EQ(E2E_P07Protect(&c7, &ps7, d7.data(), 30), E2E_E_OK);
    ASSERT_EQ(E2E_P06Check(&c6, &s6, d6.data(), 10), E2E_E_OK);
    ASSERT_EQ(E2E_P07Check(&c7, &s7, d7.data(), 30), E2E_E_OK);
    EXPECT_EQ(s6.Status, st.status);
    EXPECT_EQ(s7.Status, st.status);  // the shared values agree
    EXPECT_EQ(s6.Counter, st.counter);
    EXPECT_EQ(s7.Counter, st.counter);
  }
  // The counter becomes 19 + 256 = 275, whose low byte is 19 again. Compared in 8 bits only, it
  // would look like a repetition.
  E2E_P07ProtectStateType ps7{s7.Counter + 256u};
  std::vector<uint8> d7(30, 0);
  ASSERT_EQ(E2E_P07Protect(&c7, &ps7, d7.data(), 30), E2E_E_OK);
  ASSERT_EQ(E2E_P07Check(&c7, &s7, d7.data(), 30), E2E_E_OK);
  EXPECT_EQ(s7.Status, E2E_P07STATUS_WRONGSEQUENCE);
  EXPECT_EQ(s7.Counter, 19u + 256u);
}

// ------------------------------------------- single-bit changes (profiles 6, 7)

TEST(E2EP067, EverySingleBitChangeIsRejected) {
  // The headers start at byte 8 of 21 and byte 3 of 28, so there is payload on both sides and the
  // loops change bits before, in and behind the header.
  const E2E_P06ConfigType c6{64, 168, 168, 0x4711, 5};
  const E2E_P07ConfigType c7{0x01020304u, 24, 224, 224, 5};
  std::vector<uint8> d6(21), d7(28);
  for (size_t i = 0; i < d6.size(); ++i) d6[i] = static_cast<uint8>(i * 13 + 1);
  for (size_t i = 0; i < d7.size(); ++i) d7[i] = static_cast<uint8>(i * 29 + 3);
  E2E_P06ProtectStateType ps6{0};
  E2E_P07ProtectStateType ps7{0};
  ASSERT_EQ(E2E_P06Protect(&c6, &ps6, d6.data(), 21), E2E_E_OK);
  ASSERT_EQ(E2E_P07Protect(&c7, &ps7, d7.data(), 28), E2E_E_OK);
  E2E_P06CheckStateType s6{};
  E2E_P07CheckStateType s7{};
  E2E_P06CheckInit(&s6);
  E2E_P07CheckInit(&s7);
  // First proves that the undamaged frames are accepted from a fresh state; otherwise the
  // rejections below would say nothing.
  ASSERT_EQ(E2E_P06Check(&c6, &s6, d6.data(), 21), E2E_E_OK);
  ASSERT_EQ(E2E_P07Check(&c7, &s7, d7.data(), 28), E2E_E_OK);
  EXPECT_EQ(s6.Status, E2E_P06STATUS_OK);
  EXPECT_EQ(s7.Status, E2E_P07STATUS_OK);
  for (size_t bit = 0; bit < d6.size() * 8; ++bit) {
    d6[bit / 8] ^= static_cast<uint8>(1u << (bit % 8));
    // Puts the receiver's counter back before every pass, so that the undamaged frame would count
    // as a valid first one each time.
    E2E_P06CheckInit(&s6);
    ASSERT_EQ(E2E_P06Check(&c6, &s6, d6.data(), 21), E2E_E_OK);
    EXPECT_EQ(s6.Status, E2E_P06STATUS_ERROR) << "profile 6 bit " << bit;
    // Flipping the same bit again restores the frame, so each pass differs from the original in
    // exactly one bit.
    d6[bit / 8] ^= static_cast<uint8>(1u << (bit % 8));
  }
  for (size_t bit = 0; bit < d7.size() * 8; ++bit) {
    d7[bit / 8] ^= static_cast<uint8>(1u << (bit % 8));
    E2E_P07CheckInit(&s7);
    ASSERT_EQ(E2E_P07Check(&c7, &s7, d7.data(), 28), E2E_E_OK);
    EXPECT_EQ(s7.Status, E2E_P07STATUS_ERROR) << "profile 7 bit " << bit;
    d7[bit / 8] ^= static_cast<uint8>(1u << (bit % 8));
  }
}

// ---------------------------------------------------------------- mapping

TEST(E2EMap, ProfileStatusToStateMachineStatus) {
  struct Row {
    uint8 status;
    E2E_PCheckStatusType p12;  // profiles 1 and 2, profileBehavior TRUE
  };
  // The rows use the profile 2 names but are passed to the profile 1 mapping too, so the test
  // relies on both profiles giving the same numbers to these statuses.
  const Row p12[] = {
      {E2E_P02STATUS_OK, E2E_P_OK},
      {E2E_P02STATUS_NONEWDATA, E2E_P_NONEWDATA},
      {E2E_P02STATUS_WRONGCRC, E2E_P_ERROR},
      {E2E_P02STATUS_SYNC, E2E_P_OK},
      {E2E_P02STATUS_INITIAL, E2E_P_WRONGSEQUENCE},
      {E2E_P02STATUS_REPEATED, E2E_P_REPEATED},
      {E2E_P02STATUS_OKSOMELOST, E2E_P_OK},
      {E2E_P02STATUS_WRONGSEQUENCE, E2E_P_WRONGSEQUENCE},
      {8, E2E_P_ERROR},
  };
  for (const Row& r : p12) {
    SCOPED_TRACE(static_cast<int>(r.status));
    EXPECT_EQ(E2E_P01MapStatusToSM(E2E_E_OK, r.status, TRUE), r.p12);
    EXPECT_EQ(E2E_P02MapStatusToSM(E2E_E_OK, r.status, TRUE), r.p12);
    EXPECT_EQ(E2E_P01MapStatusToSM(E2E_E_OK, r.status, FALSE), E2E_P_ERROR);
    EXPECT_EQ(E2E_P02MapStatusToSM(E2E_E_OK, r.status, FALSE), E2E_P_ERROR);
    // If the check itself refused its input, the status says nothing about this reception. The
    // result is ERROR whatever the status holds, even for OK.
    EXPECT_EQ(E2E_P02MapStatusToSM(E2E_E_INPUTERR_WRONG, r.status, TRUE), E2E_P_ERROR);
  }
  struct Row567 {
    uint8 status;
    E2E_PCheckStatusType p56, p7;
  };
  // Raw numbers are used because the profiles disagree on ERROR: 7 in profiles 5 and 6, 2 in
  // profile 7. Each must still map the other's value to ERROR, as it does any number it does not
  // know, such as 99.
  const Row567 p567[] = {
      {0, E2E_P_OK, E2E_P_OK},
      {1, E2E_P_NONEWDATA, E2E_P_NONEWDATA},
      {2, E2E_P_ERROR, E2E_P_ERROR},  // profile 7's ERROR, unknown to 5 and 6
      {7, E2E_P_ERROR, E2E_P_ERROR},  // ERROR of 5 and 6, unknown to 7
      {8, E2E_P_REPEATED, E2E_P_REPEATED},
      {32, E2E_P_OK, E2E_P_OK},
      {64, E2E_P_WRONGSEQUENCE, E2E_P_WRONGSEQUENCE},
      {99, E2E_P_ERROR, E2E_P_ERROR},
  };
  for (const Row567& r : p567) {
    SCOPED_TRACE(static_cast<int>(r.status));
    EXPECT_EQ(E2E_P05MapStatusToSM(E2E_E_OK, r.status), r.p56);
    EXPECT_EQ(E2E_P06MapStatusToSM(E2E_E_OK, r.status), r.p56);
    EXPECT_EQ(E2E_P07MapStatusToSM(E2E_E_OK, r.status), r.p7);
    EXPECT_EQ(E2E_P06MapStatusToSM(E2E_E_INPUTERR_NULL, r.status), E2E_P_ERROR);
  }
}

TEST(E2E, VersionInfo) {
  Std_VersionInfoType v{};
  E2E_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 207u);
  EXPECT_EQ(v.vendorID, CRC_VENDOR_ID);  // one vendor id for the whole basic software
  EXPECT_EQ(v.sw_major_version, 2u);
  EXPECT_EQ(v.sw_minor_version, 0u);
  EXPECT_EQ(v.sw_patch_version, 0u);
  // The function returns nothing, so the only expectation for a null pointer is that the call
  // comes back.
  E2E_GetVersionInfo(nullptr);
}

}  // namespace
