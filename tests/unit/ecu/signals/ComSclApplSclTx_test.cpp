// Transmit scaling of the signal adaptation layer against a recording fake of
// Com's send services.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Com.h"
#include "ComMatrix.h"
#include "ComScl_Appl.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "ComScl_Appl_Scl_Tx.h"

namespace {

// The three kinds of Com call the fakes record. An id has a meaning only together with its kind:
// the tests expect group signals 6 to 11 and groups 3 and 4 in the same run, so lookups compare
// both.
enum Call : int { kSend, kShadow, kGroup };
// One recorded call. The value is held in 64 bits so that 4294967295 from a uint32 signal and
// -2048 from a signed one both fit without changing.
struct Sent {
  Call call;
  int id;
  int64_t value;
  bool operator==(const Sent&) const = default;
};

// Calls in the order they arrived. Nothing but SetUp or a test empties the list, so after several
// transmit calls it holds the sends of them all.
std::vector<Sent> g_sent;
std::vector<std::pair<PduIdType, uint16>> g_asked;  // Com_IsTxScheduled calls
// One answer for every PDU; a test can open or close the gate only as a whole.
bool g_scheduled = true;
std::function<void(const Sent&)> g_onSend;  // a port written "during" the call

// Com's signal types: uint8, sint8, uint16, sint16, uint32, sint32, boolean.
int64_t ReadTyped(const void* p, unsigned type) {
  // The widening cast keeps the sign of the Com type: a byte 0xFF reads as 255 for type 0 and as
  // -1 for type 1. A value sent through a variable of the wrong width or signedness therefore
  // shows up as a different number.
  switch (type) {
    case 0u: case 6u: return *static_cast<const uint8*>(p);
    case 1u: return *static_cast<const sint8*>(p);
    case 2u: return *static_cast<const uint16*>(p);
    case 3u: return *static_cast<const sint16*>(p);
    case 4u: return *static_cast<const uint32*>(p);
    case 5u: return *static_cast<const sint32*>(p);
    // An unknown type marks the test as failed but still returns, so the remaining sends are
    // recorded too.
    default: ADD_FAILURE() << "type " << type; return 0;
  }
}

void Record(const Sent& s) {
  g_sent.push_back(s);
  // The hook runs after the entry is stored and while the scaling function is still waiting for
  // Com to return. That is the moment at which a test can change ports in the middle of a call.
  if (g_onSend) g_onSend(s);
}

}  // namespace

extern "C" {
boolean Com_IsTxScheduled(PduIdType pdu, uint16 cycle) {
  // The question is logged before the gate is answered, so a closed gate still leaves a full list
  // of the PDUs asked about.
  g_asked.emplace_back(pdu, cycle);
  return g_scheduled ? TRUE : FALSE;
}
// Values are read with the width of the Com signal, as Com reads them.
uint8 Com_SendSignal(Com_SignalIdType id, const void* p) {
  // The configured table is searched for the id, because the pointer alone does not tell how many
  // bytes may be read. The type sits in the low four bits of the general field.
  for (const auto& s : com_matrix::kTxSignals) {
    if (s.id == id) {
      Record({kSend, id, ReadTyped(p, s.general & 0x0Fu)});
      return E_OK;
    }
  }
  // An id missing from the table fails the test and records nothing, as there is no type with
  // which to read the value.
  ADD_FAILURE() << "no transmit signal " << id;
  return E_NOT_OK;
}
void Com_UpdateShadowSignal(Com_SignalIdType id, const void* p) {
  // Group signals have their own table, and here the type is in the low four bits of the fields
  // member. With no return value to give, an unknown id is reported by the test failure alone.
  for (const auto& s : com_matrix::kTxGroupSignals) {
    if (s.id == id) {
      Record({kShadow, id, ReadTyped(p, s.fields & 0x0Fu)});
      return;
    }
  }
  ADD_FAILURE() << "no transmit group signal " << id;
}
uint8 Com_SendSignalGroup(Com_SignalGroupIdType id) {
  // A group call carries no data of its own, so the value is a plain 0, and its id is not looked
  // up in a table.
  Record({kGroup, id, 0});
  return E_OK;
}
// The receive side shares the entry points' object; it is not under test here.
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
// The receive stubs report success without writing to the caller's buffer.
uint8 Com_ReceiveSignal(Com_SignalIdType, void*) { return E_OK; }
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType) { return E_OK; }
void Com_ReceiveShadowSignal(Com_SignalIdType, void*) {}
}

namespace {

// The code under test keeps its ports, factor rows and raw memories in globals. The fixture brings
// them back to a known state, so that a result depends on nothing but what the test itself sets.
class SclTx : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sent.clear();
    g_asked.clear();
    g_scheduled = true;
    g_onSend = nullptr;
    // With a row of zeros the numerator is 0, and the conversion gives 0 or the signal's lower
    // limit. Msg00Sig09Bit 10 sends 6 in this state, for example.
    std::memset(ComScl_Appl_Scl_Factors, 0, sizeof ComScl_Appl_Scl_Factors);
    // These memories feed the signals that repeat their last value. Left alone, a value sent in
    // one test would be repeated in the next.
    ComScl_Appl_RawSignal_FrPdu51Sig12Bit_Tx_l_s16 = 0;
    ComScl_Appl_RawSignal_FrPdu51Sig08Bit_Tx_l_s8 = 0;
    ComScl_Appl_RawSignal_FrPdu60Sig15Bit_Tx_l_u16 = 0;
    ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8 = 0;
    ComScl_Appl_RawSignal_Msg51Sig08Bit_Tx_l_s8 = 0;
    ComScl_Appl_RawSignal_Msg55Sig14Bit_Tx_l_s16 = 0;
    ComScl_Appl_RawSignal_Msg55Sig11Bit_Tx_l_s16 = 0;
    ComScl_Appl_RawSignal_Msg68Sig18Bit_Tx_l_u32 = 0;
// The .def file names the ports, and each entry expands to one memset, so a port added there is
// reset without a change here. The macro is defined again further down with another body and is
// not undefined in this file, so the .def has to undefine it.
#define COMSCL_APPL_PORT(pdu, signal, type) std::memset(&ApplPort_##pdu##signal, 0, sizeof(type));
#include "ComScl_Appl_Ports.def"
    // The macro builds names that start with ApplPort_, which cannot reach this port, so it is
    // cleared by name.
    NMSG_WheelToleranceInfo_FR_ST = {};
  }

  // Value of the last send of Com signal id (or group signal, with shadow).
  static int64_t Last(int id, Call call = kSend) {
    // The search runs backwards because g_sent may hold several calls, and one call may send the
    // same id twice; the newest entry counts.
    for (auto it = g_sent.rbegin(); it != g_sent.rend(); ++it) {
      if (it->id == id && it->call == call) return it->value;
    }
    ADD_FAILURE() << "signal " << id << " not sent";
    // ASSERT macros need a function returning void, so a missing send is reported as a non-fatal
    // failure, and this number, which no test here expects, is returned.
    return -999999;
  }
  // Fills a row of the working table, read as (A + B x) / (C + D x). SetUp zeroes the table, so a
  // row has to be set after it.
  static void SetRow(unsigned k, sint32 a, sint32 b, sint32 c, sint32 d) {
    ComScl_Appl_Scl_Factors[k] = {0u, a, b, c, d};
  }
};

// Every entry point asks Com about each of its PDUs with the PDU's Com handle
// and the entry point's own period.
TEST_F(SclTx, EntryPointsAskComWithHandleAndCycle) {
  Tx_Proc_5ms();
  Tx_Proc_10ms();
  Tx_Proc_20ms();
  Tx_Proc_50ms();
  Tx_Proc_100ms();
  // Pairs of handle and period, one line per entry point, 9 + 10 + 10 + 10 + 4 = 43 in all. The
  // vectors are compared whole, so a missing, extra or reordered PDU fails; the order is the
  // processing order and not sorted by handle.
  const std::vector<std::pair<PduIdType, uint16>> expected = {
      {2, 5},   {21, 5},  {22, 5},  {23, 5},  {41, 5},  {15, 5},  {97, 5},  {29, 5},  {32, 5},
      {4, 10},  {18, 10}, {19, 10}, {42, 10}, {43, 10}, {24, 10}, {5, 10},  {27, 10}, {30, 10}, {98, 10},
      {1, 20},  {20, 20}, {14, 20}, {26, 20}, {50, 20}, {51, 20}, {52, 20}, {53, 20}, {96, 20}, {54, 20},
      {0, 50},  {16, 50}, {17, 50}, {35, 50}, {36, 50}, {37, 50}, {38, 50}, {39, 50}, {40, 50}, {45, 50},
      {3, 100}, {95, 100}, {28, 100}, {31, 100}};
  EXPECT_EQ(g_asked, expected);
}

// A closed gate: no send, and the raw memories keep their values.
TEST_F(SclTx, ClosedGateSendsNothing) {
  g_scheduled = false;
  // A port value of 5 would send 31 and store it. The memory starts at 9, so a function that ran
  // in spite of the closed gate would be noticed here even if its send were not.
  ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8 = 9u;
  ApplPort_Msg00Sig05Bit = 5;
  Tx_Proc_5ms();
  Tx_Proc_10ms();
  Tx_Proc_20ms();
  Tx_Proc_50ms();
  Tx_Proc_100ms();
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8, 9u);
  EXPECT_EQ(g_asked.size(), 43u);
}

// The order of the sends, with group signals before their group and the two
// extra sends of Msg51.
TEST_F(SclTx, SendOrder) {
  ComScl_Appl_Scl_Tx_Msg00_Tx();
  std::vector<int> ids;
  for (const auto& s : g_sent) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<int>{53, 54, 55, 56, 57, 58, 59, 60, 61}));

  g_sent.clear();
  ComScl_Appl_Scl_Tx_FrPdu66();
  // Com_SendSignalGroup takes over what the shadow buffer holds at that moment. Group signals 6 to
  // 8 must therefore be written before group 3, and 9 to 11 before group 4; a later update would
  // miss that transmission.
  const std::vector<std::pair<Call, int>> frpdu66 = {{kSend, 50},   {kSend, 51},   {kSend, 52},  {kShadow, 6},
                                                     {kShadow, 7},  {kShadow, 8},  {kGroup, 3},  {kShadow, 9},
                                                     {kShadow, 10}, {kShadow, 11}, {kGroup, 4}};
  // The size is asserted first, since the loop indexes g_sent by the length of the expected list.
  ASSERT_EQ(g_sent.size(), frpdu66.size());
  for (std::size_t i = 0; i < frpdu66.size(); ++i) {
    EXPECT_EQ(g_sent[i].call, frpdu66[i].first) << i;
    EXPECT_EQ(g_sent[i].id, frpdu66[i].second) << i;
  }

  g_sent.clear();
  ComScl_Appl_Scl_Tx_Msg51();
  ids.clear();
  for (const auto& s : g_sent) ids.push_back(s.id);
  // Ids 64 and 67 appear twice in a row on purpose; the test for Msg51's tolerance port checks the
  // values of both sends.
  EXPECT_EQ(ids, (std::vector<int>{62, 63, 64, 64, 65, 66, 67, 67, 68, 69, 70}));
}

// Port values through the rules the configuration states, with the working
// factor rows zero unless a row is given.
TEST_F(SclTx, RulesOfSingleSignals) {
  struct Case {
    // The label also decides how the result is looked up: the loop below tests how it begins, so
    // renaming a case can break it.
    const char* what;
    void (*fn)(void);
    // Runs after the reset and before the call, and sets just the ports and rows that matter to
    // the case.
    std::function<void()> set;
    int id;
    int64_t expected;
  };
  // Neighbouring cases sit on both sides of a rule's border, such as 15 and 16 or 200 and 201.
  // Traced rows: 6400 * 100 / 14720 = 43.48 sends 43; (3 + 4 * 10) / 1 = 43; (2621 + 524288 * 5) /
  // -5243 = -500.49 sends -500; 12 * 320 / 16 = 240. The port 0x1234 is split into its bytes 0x12
  // = 18 and 0x34 = 52. The -128 of FrPdu63Sig08Bit is expected as 128 because the fake reads the
  // byte with an unsigned Com type.
  const Case cases[] = {
      {"FrPdu50Sig03Bit 15", ComScl_Appl_Scl_Tx_FrPdu50, [] { ApplPort_FrPdu50Sig03Bit = 15; }, 20, 7},
      {"FrPdu50Sig03Bit 16", ComScl_Appl_Scl_Tx_FrPdu50, [] { ApplPort_FrPdu50Sig03Bit = 16; }, 20, 0},
      {"FrPdu50Sig01Bit 2", ComScl_Appl_Scl_Tx_FrPdu50, [] { ApplPort_FrPdu50Sig01Bit = 2; }, 18, 0},
      {"FrPdu50Sig12Bit 100 row 105", ComScl_Appl_Scl_Tx_FrPdu50,
       [] { ApplPort_FrPdu50Sig12Bit = 100; SetRow(105, 0, 6400, 14720, 0); }, 25, 43},
      {"FrPdu50Sig12Bit 4000 zero row", ComScl_Appl_Scl_Tx_FrPdu50, [] { ApplPort_FrPdu50Sig12Bit = 4000; }, 25, 0},
      {"FrPdu50Sig09Bit override", ComScl_Appl_Scl_Tx_FrPdu50,
       [] { ApplPort_FrPdu50Sig03Bit = 7; ApplPort_FrPdu50Sig09Bit = 3; }, 24, 511},
      {"FrPdu50Sig09Bit own", ComScl_Appl_Scl_Tx_FrPdu50,
       [] { ApplPort_FrPdu50Sig03Bit = 8; ApplPort_FrPdu50Sig09Bit = 3; }, 24, 3},
      {"FrPdu51Sig16Bit 40000", ComScl_Appl_Scl_Tx_FrPdu51, [] { ApplPort_FrPdu51Sig16Bit = 40000; }, 35, 32767},
      {"Msg57Sig06Bit 19", ComScl_Appl_Scl_Tx_Msg57, [] { ApplPort_Msg57Sig06Bit = 19; }, 121, 0},
      {"Msg57Sig06Bit 25", ComScl_Appl_Scl_Tx_Msg57, [] { ApplPort_Msg57Sig06Bit = 25; }, 121, 25},
      {"Msg57Sig06Bit 200", ComScl_Appl_Scl_Tx_Msg57, [] { ApplPort_Msg57Sig06Bit = 200; }, 121, 31},
      {"Msg57Sig06Bit 201", ComScl_Appl_Scl_Tx_Msg57, [] { ApplPort_Msg57Sig06Bit = 201; }, 121, 0},
      {"Msg55Sig10Bit 512", ComScl_Appl_Scl_Tx_Msg55, [] { ApplPort_Msg55Sig10Bit = 512; }, 74, 0},
      {"Msg55Sig10Bit -512", ComScl_Appl_Scl_Tx_Msg55, [] { ApplPort_Msg55Sig10Bit = -512; }, 74, -512},
      {"Msg00Sig01Bit any byte", ComScl_Appl_Scl_Tx_Msg00_Tx,
       [] { std::memset(&ApplPort_Msg00Sig01Bit, 0x5A, 1); }, 53, 0x5A},
      {"Msg00Sig02Bit valid", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig02Bit = VALID_E; }, 54, 1},
      {"Msg00Sig02Bit invalid", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig02Bit = INVALID_E; }, 54, 0},
      {"Msg00Sig02Bit Sig05Bit 3", ComScl_Appl_Scl_Tx_Msg00_Tx,
       [] { ApplPort_Msg00Sig02Bit = VALID_E; ApplPort_Msg00Sig05Bit = 3; }, 54, 3},
      {"Msg00Sig09Bit 0", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig09Bit = 0; }, 59, 6},
      {"Msg00Sig09Bit 127", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig09Bit = 127; }, 59, 508},
      {"Msg00Sig09Bit 128", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig09Bit = 128; }, 59, 0},
      {"Msg00Sig09Bit 10 zero row", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig09Bit = 10; }, 59, 6},
      {"Msg00Sig09Bit 10 row 74", ComScl_Appl_Scl_Tx_Msg00_Tx,
       [] { ApplPort_Msg00Sig09Bit = 10; SetRow(74, 3, 4, 1, 0); }, 59, 43},
      {"Msg00Sig12Bit 115", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig12Bit = 115; }, 60, 1001},
      {"Msg00Sig12Bit 22", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig12Bit = 22; }, 60, 0},
      {"Msg00Sig12Bit 30 zero row", ComScl_Appl_Scl_Tx_Msg00_Tx, [] { ApplPort_Msg00Sig12Bit = 30; }, 60, 201},
      {"Msg00Sig08Bit 100 row 73", ComScl_Appl_Scl_Tx_Msg00_Tx,
       [] { ApplPort_Msg00Sig08Bit = 100; SetRow(73, 1, 1, 1, 0); }, 58, 101},
      {"Msg00Sig08Bit 101", ComScl_Appl_Scl_Tx_Msg00_Tx,
       [] { ApplPort_Msg00Sig08Bit = 101; SetRow(73, 1, 1, 1, 0); }, 58, 0},
      {"Msg21Sig12Bit -21", ComScl_Appl_Scl_Tx_Msg21_Tx, [] { ApplPort_Msg21Sig12Bit = -21; }, 178, 2047},
      {"Msg21Sig12Bit 22", ComScl_Appl_Scl_Tx_Msg21_Tx, [] { ApplPort_Msg21Sig12Bit = 22; }, 178, -2048},
      {"Msg21Sig12Bit 0 row 82", ComScl_Appl_Scl_Tx_Msg21_Tx,
       [] { ApplPort_Msg21Sig12Bit = 0; SetRow(82, 2621, 524288, -5243, 0); }, 178, 0},
      {"Msg21Sig12Bit 5 row 82", ComScl_Appl_Scl_Tx_Msg21_Tx,
       [] { ApplPort_Msg21Sig12Bit = 5; SetRow(82, 2621, 524288, -5243, 0); }, 178, -500},
      {"Msg52Sig09Bit 337 zero row", ComScl_Appl_Scl_Tx_Msg52, [] { ApplPort_Msg52Sig09Bit = 337; }, 239, 222},
      {"Msg52Sig09Bit 338", ComScl_Appl_Scl_Tx_Msg52, [] { ApplPort_Msg52Sig09Bit = 338; }, 239, 253},
      {"Msg52Sig09Bit 511", ComScl_Appl_Scl_Tx_Msg52, [] { ApplPort_Msg52Sig09Bit = 511; }, 239, 0},
      {"Msg52Sig09Bit 320 row 90", ComScl_Appl_Scl_Tx_Msg52,
       [] { ApplPort_Msg52Sig09Bit = 320; SetRow(90, 0, 12, 16, 0); }, 239, 240},
      {"Msg52Sig01Bit 2", ComScl_Appl_Scl_Tx_Msg52, [] { ApplPort_Msg52Sig01Bit = 2; }, 234, 0},
      {"Msg63Sig08Bit -5", ComScl_Appl_Scl_Tx_Msg63, [] { ApplPort_Msg63Sig08Bit = -5; }, 139, -127},
      {"Msg63Sig08Bit 120", ComScl_Appl_Scl_Tx_Msg63, [] { ApplPort_Msg63Sig08Bit = 120; }, 139, 100},
      {"Msg50Sig09Bit -1 counts as 65535", ComScl_Appl_Scl_Tx_Msg50, [] { ApplPort_Msg50Sig09Bit = -1; }, 231, 510},
      {"Msg69Sig11Bit 9000", ComScl_Appl_Scl_Tx_Msg69, [] { ApplPort_Msg69Sig11Bit = 9000; }, 27, 0},
      {"Msg69Sig11Bit 1 row 104", ComScl_Appl_Scl_Tx_Msg69,
       [] { ApplPort_Msg69Sig11Bit = 1; SetRow(104, 0, 1, 2, -1); }, 27, 1},
      {"Msg23 BitField01", ComScl_Appl_Scl_Tx_Msg23_Tx, [] { ApplPort_Msg23BitFieldU16 = 0x1234; }, 184, 18},
      {"Msg23 BitField02", ComScl_Appl_Scl_Tx_Msg23_Tx, [] { ApplPort_Msg23BitFieldU16 = 0x1234; }, 185, 52},
      {"Msg23 Sig08Bit_b0", ComScl_Appl_Scl_Tx_Msg23_Tx, [] { ApplPort_Msg23Sig08Bit = 0; }, 186, 1},
      {"Msg23 Sig08Bit_b1", ComScl_Appl_Scl_Tx_Msg23_Tx, [] { ApplPort_Msg23Sig08Bit = 2; }, 187, 1},
      {"Msg23 Sig08Bit_b5", ComScl_Appl_Scl_Tx_Msg23_Tx, [] { ApplPort_Msg23Sig08Bit = 0x60; }, 188, 0},
      {"Msg23 Sig16Bit -1", ComScl_Appl_Scl_Tx_Msg23_Tx, [] { ApplPort_Msg23Sig16Bit = -1; }, 189, 0},
      {"FrPdu66Sig32Bit_1 4294967295", ComScl_Appl_Scl_Tx_FrPdu66,
       [] { ApplPort_FrPdu66Sig32Bit_1 = 4294967295u; }, 8, 0},
      {"FrPdu66Sig32Bit_1 4294967294", ComScl_Appl_Scl_Tx_FrPdu66,
       [] { ApplPort_FrPdu66Sig32Bit_1 = 4294967294u; }, 8, 4294967294},
      {"FrPdu66Sig24Bit override", ComScl_Appl_Scl_Tx_FrPdu66,
       [] { ApplPort_FrPdu66Sig32Bit_1 = 4294967295u; ApplPort_FrPdu66Sig24Bit = 5; }, 50, 16777215},
      {"FrPdu63Sig08Bit otherwise", ComScl_Appl_Scl_Tx_FrPdu63, [] { ApplPort_FrPdu63Sig08Bit = 5; }, 164, -128 & 0xFF},
      {"FrPdu63Sig08Bit override", ComScl_Appl_Scl_Tx_FrPdu63, [] { ApplPort_FrPdu63Sig24Bit = 16777215; }, 164, 127},
      {"FrPdu65Sig08Bit constant", ComScl_Appl_Scl_Tx_FrPdu65, [] { ApplPort_FrPdu65Sig08Bit = 5; }, 42, 128},
  };
  for (const Case& c : cases) {
    // gtest calls SetUp once per test, so it is repeated for each case; otherwise ports, rows and
    // memories of the previous case would leak in. It must come before set(), whose values it
    // would erase.
    SetUp();
    c.set();
    c.fn();
    // rfind with position 0 is a test for the beginning of the string. FrPdu66Sig32Bit_1 and Msg69
    // cases use group signals, which arrive as shadow updates; the other cases are looked up as
    // plain sends.
    const bool shadow = std::string(c.what).rfind("FrPdu66Sig32Bit_1", 0) == 0 ||
                        std::string(c.what).rfind("Msg69", 0) == 0;
    EXPECT_EQ(Last(c.id, shadow ? kShadow : kSend), c.expected) << c.what;
  }
}

// Raw memories: a signal that keeps its last value sends 0 before its first
// send, and repeats whatever it sent last.
TEST_F(SclTx, RawMemories) {
  ApplPort_Msg00Sig05Bit = 4;
  ComScl_Appl_Scl_Tx_Msg00_Tx();
  EXPECT_EQ(Last(57), 0);
  ApplPort_Msg00Sig05Bit = 5;
  ComScl_Appl_Scl_Tx_Msg00_Tx();
  EXPECT_EQ(Last(57), 31);
  ApplPort_Msg00Sig05Bit = 7;
  ComScl_Appl_Scl_Tx_Msg00_Tx();
  EXPECT_EQ(Last(57), 31);
  ApplPort_Msg00Sig05Bit = 2;
  ComScl_Appl_Scl_Tx_Msg00_Tx();
  EXPECT_EQ(Last(57), 3);
  // The memory holds the converted value that was sent, 3, and not the port value 2.
  EXPECT_EQ(ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8, 3u);

  // FrPdu60Sig15Bit repeats its last value while Sig16Bit is 32768 or more.
  SetRow(125, 0, 1, 1, 0);
  // Row 125 is now x / 1, so the port value goes out unchanged. Sig16Bit is still 0 from SetUp,
  // which leaves the conversion active.
  ApplPort_FrPdu60Sig15Bit = 1234;
  ComScl_Appl_Scl_Tx_FrPdu60();
  EXPECT_EQ(Last(100), 1234);
  ApplPort_FrPdu60Sig16Bit = 40000;
  // 99 would be sent if the port were still converted, so a repeated 1234 can only be the stored
  // value.
  ApplPort_FrPdu60Sig15Bit = 99;
  ComScl_Appl_Scl_Tx_FrPdu60();
  EXPECT_EQ(Last(100), 1234);

  // Msg55Sig11Bit: 68 gives 235, then 0 (a keep-last port) repeats it.
  ApplPort_Msg55Sig11Bit = 68;
  ComScl_Appl_Scl_Tx_Msg55();
  ApplPort_Msg55Sig11Bit = 0;
  ComScl_Appl_Scl_Tx_Msg55();
  EXPECT_EQ(Last(73), 235);
}

// Msg51's second Sig08Bit send comes from the tolerance port and stays.
TEST_F(SclTx, Msg51ToleranceAndQualifier) {
  SetRow(89, 0, 209715, 2097152, 0);
  // 100 * 209715 / 2097152 is 9.99999, which rounds to the 10 expected as the second send. The
  // first send still carries the port's own 77.
  NMSG_WheelToleranceInfo_FR_ST = {3, 100};
  ApplPort_Msg51Sig08Bit = 77;
  ComScl_Appl_Scl_Tx_Msg51();
  std::vector<int64_t> sig08, sig04;
  // Both sends of a call are collected here, since Last would show just the second one.
  for (const auto& s : g_sent) {
    if (s.id == 64) sig08.push_back(s.value);
    if (s.id == 67) sig04.push_back(s.value);
  }
  EXPECT_EQ(sig08, (std::vector<int64_t>{77, 10}));
  EXPECT_EQ(sig04, (std::vector<int64_t>{0, -8}));
  NMSG_WheelToleranceInfo_FR_ST = {5, -900};
  ComScl_Appl_Scl_Tx_Msg51();
  // Row 89 would turn -900 into about -90. The 10 seen here equals the previous call's tolerance
  // value instead.
  EXPECT_EQ(Last(64), 10);
  NMSG_WheelToleranceInfo_FR_ST = {8, 0};
  ComScl_Appl_Scl_Tx_Msg51();
  EXPECT_EQ(Last(64), 127);
  EXPECT_EQ(Last(67), 0);
}

// Msg50 with Sig08Bit 0: Sig02Bit and the group signal Sig08Bit send 3
// whatever the other ports hold.
TEST_F(SclTx, Msg50Overrides) {
  // Sig08Bit is left at the 0 from SetUp. The ports set here would give other results, so the two
  // 3s must come from the override.
  ApplPort_Msg50Sig02Bit = 1;
  ApplPort_Msg50Sig09Bit = 400;
  ComScl_Appl_Scl_Tx_Msg50();
  EXPECT_EQ(Last(228), 3);
  EXPECT_EQ(Last(99, kShadow), 3);
  ApplPort_Msg50Sig08Bit = 5;
  ComScl_Appl_Scl_Tx_Msg50();
  EXPECT_EQ(Last(228), 1);
  EXPECT_EQ(Last(99, kShadow), 0);  // row 88 zero
  // Row 88 is still zero, and 400 has just given 0 with it, so the 255 is not a result of that
  // row.
  ApplPort_Msg50Sig09Bit = 150;
  ComScl_Appl_Scl_Tx_Msg50();
  EXPECT_EQ(Last(99, kShadow), 255);
  ASSERT_FALSE(g_sent.empty());
  // The group call has to close the sequence, after the shadow updates it transmits.
  EXPECT_EQ(g_sent.back().call, kGroup);
  EXPECT_EQ(g_sent.back().id, 32);
}

// The configured hooks supply Msg68's values.
TEST_F(SclTx, Msg68Hooks) {
  ApplPort_Msg68Sig12Bit = 0;
  ComScl_Appl_Scl_Tx_Msg68();
  std::vector<int64_t> values;
  for (const auto& s : g_sent) values.push_back(s.value);
  EXPECT_EQ(values, (std::vector<int64_t>{50, 51, 53, 55, 57}));
  // The last value sent, 57, is also what the raw memory keeps.
  EXPECT_EQ(ComScl_Appl_RawSignal_Msg68Sig18Bit_Tx_l_u32, 57u);
  ApplPort_Msg68Sig12Bit = 128;
  ComScl_Appl_Scl_Tx_Msg68();
  EXPECT_EQ(Last(156), 52);
}

// Every rule of a call sees the ports as they were when the call began.
TEST_F(SclTx, SnapshotHoldsForTheWholeCall) {
  ApplPort_FrPdu50Sig03Bit = 2;
  ApplPort_FrPdu50Sig09Bit = 100;
  // Signal 18 goes out before 20 and 24, so the ports change while those two are still to come. A
  // function that read its ports again would take 200 for Sig03Bit, lose the override and send
  // Sig09Bit's new value 3 instead of 511.
  g_onSend = [](const Sent& s) {
    if (s.id == 18) {
      ApplPort_FrPdu50Sig03Bit = 200;
      ApplPort_FrPdu50Sig09Bit = 3;
    }
  };
  ComScl_Appl_Scl_Tx_FrPdu50();
  EXPECT_EQ(Last(20), 2);
  EXPECT_EQ(Last(24), 511);  // the override still sees Sig03Bit 2
}

// Any port content and any working row gives a defined value (the sanitizer
// build stops on undefined arithmetic), sent with its Com width.
TEST_F(SclTx, ArbitraryPortsAndRows) {
  // The fixed seed gives the same number sequence in each run, so a failing round can be repeated.
  std::mt19937 rng(72);
  auto fill = [&](void* p, std::size_t n) {
    auto* b = static_cast<uint8*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8>(rng());
  };
  // The values at which division goes wrong: 0 gives zero denominators, and INT32_MIN with -1
  // gives a quotient that 32 bits cannot hold. Half of the factors are drawn from this list, the
  // others are random bits.
  const sint32 extremes[] = {0, 1, -1, INT32_MIN, INT32_MAX, 2, -2};
  for (int round = 0; round < 300; ++round) {
// The same port list as in SetUp, this time expanded to a random fill of each port.
#define COMSCL_APPL_PORT(pdu, signal, type) fill(&ApplPort_##pdu##signal, sizeof(type));
#include "ComScl_Appl_Ports.def"
    fill(&NMSG_WheelToleranceInfo_FR_ST, sizeof NMSG_WheelToleranceInfo_FR_ST);
    for (auto& r : ComScl_Appl_Scl_Factors) {
      sint32* f[] = {&r.FactorA, &r.FactorB, &r.FactorC, &r.FactorD};
      for (sint32* v : f) *v = (rng() % 2) ? extremes[rng() % 7] : static_cast<sint32>(rng());
    }
    Tx_Proc_5ms();
    Tx_Proc_10ms();
    Tx_Proc_20ms();
    Tx_Proc_50ms();
    Tx_Proc_100ms();
  }
  // No values are compared in this test. The count of more than 200 sends per round makes sure
  // that the sweep really went through the PDUs and did not pass by doing nothing.
  EXPECT_GT(g_sent.size(), 300u * 200u);
}

}  // namespace
