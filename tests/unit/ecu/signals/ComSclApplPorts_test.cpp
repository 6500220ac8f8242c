// Initialisation of the application ports and of the working factor table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ComScl_Appl_Ports.h"

namespace {

// One entry per application port, free of the port's own type: address and size let the port be
// filled as raw bytes, and read widens its value to int64_t, so that 8, 16 and 32 bit ports,
// signed or not, compare in one table.
struct Port {
  std::string pdu;
  std::string signal;
  void* address;
  std::size_t size;
  int64_t (*read)();
};

// The lambda captures nothing, so it converts to the plain function pointer in Port. The type
// argument has to match the declared port, because its size is what FillPorts later overwrites at
// that address. Each expansion ends in a comma and so forms one initialiser of kPorts.
#define COMSCL_APPL_PORT(pdu, signal, type)                                          \
  Port{#pdu, #signal, &ApplPort_##pdu##signal, sizeof(type),                           \
       [] { return static_cast<int64_t>(ApplPort_##pdu##signal); }},
const std::vector<Port> kPorts = {
#include "ComScl_Appl_Ports.def"
};

// The received ports the initialisation sets, with their values: every port
// of these PDUs gets 1 ...
const std::set<std::string> kPdusAllOne = {"FrPdu01", "FrPdu06", "FrPdu12", "FrPdu13", "FrPdu14",
                                           "FrPdu16", "FrPdu17", "FrPdu18", "FrPdu21"};
// ... and so do these single ports, besides the few with other values.
const std::map<std::string, int64_t> kSinglePorts = {
    {"Msg00Sig16Bit", 0},    {"Msg01Sig04Bit", -127}, {"Msg02Sig03Bit", 0},    {"Msg02Sig08Bit", 0},
    {"FrPdu05Sig06Bit", 1},  {"FrPdu05Sig11Bit", 1},  {"FrPdu05Sig13Bit", 1},  {"FrPdu05Sig14Bit", 1},
    {"FrPdu07Sig07Bit", 1},  {"FrPdu07Sig10Bit", 1},  {"FrPdu07Sig11Bit", 1},  {"FrPdu07Sig13Bit", 1},
    {"FrPdu07Sig14Bit", 1},  {"FrPdu09Sig16Bit", 1},  {"FrPdu11Sig15Bit", 1},  {"FrPdu11Sig16Bit", 1},
    {"FrPdu15Sig03Bit", 1},  {"FrPdu15Sig04Bit", 1},  {"FrPdu15Sig05Bit", 1},  {"FrPdu15Sig08Bit", 1},
    {"FrPdu15Sig09Bit", 1},  {"FrPdu15Sig12Bit", 1},  {"FrPdu15Sig16Bit", 1},
};

// Builds the expectation from the port list itself: a port whose PDU is listed as a whole gets 1,
// then the single ports are stored on top, so a single entry would win over its PDU's 1.
std::map<std::string, int64_t> ExpectedInitialValues() {
  std::map<std::string, int64_t> expected;
  std::set<std::string> names;
  for (const Port& p : kPorts) {
    names.insert(p.pdu + p.signal);
    if (kPdusAllOne.count(p.pdu) != 0u) {
      expected[p.pdu + p.signal] = 1;
    }
  }
  for (const auto& [name, value] : kSinglePorts) {
    // A misspelt name would otherwise pass unnoticed, since the test looks up expectations only
    // for names that exist as ports.
    EXPECT_EQ(names.count(name), 1u) << name << " is not a port";
    expected[name] = value;
  }
  return expected;
}

// The byte reads as 165 unsigned or -91 signed in one byte, and as 42405 in an unsigned 16 bit
// port, so it cannot be mistaken for the expected 0, 1 or -127.
constexpr uint8 kMarker = 0xA5u;

// Puts the marker into ports, staging variables and both records, so that a zero or one found
// afterwards must have been written by the call under test and is not left from start-up.
void FillPorts() {
  for (const Port& p : kPorts) {
    std::memset(p.address, kMarker, p.size);
  }
#define FILL_STAGING(name) \
  std::memset(&ComScl_Appl_ApplPort_##name##_l, kMarker, sizeof(ComScl_Appl_ApplPort_##name##_l));
  COMSCL_APPL_STAGED_PORTS(FILL_STAGING)
#undef FILL_STAGING
  std::memset(&NMSG_Sas_ST, kMarker, sizeof(NMSG_Sas_ST));
  std::memset(&ComScl_Appl_NMSG_Sas_ST_l, kMarker, sizeof(ComScl_Appl_NMSG_Sas_ST_l));
  std::memset(&NMSG_WheelToleranceInfo_FR_ST, kMarker, sizeof(NMSG_WheelToleranceInfo_FR_ST));
}

// Uses the same key, PDU name followed by signal name, as ExpectedInitialValues, which lets the
// test match the two maps by name.
std::map<std::string, int64_t> ReadPorts() {
  std::map<std::string, int64_t> values;
  for (const Port& p : kPorts) {
    values[p.pdu + p.signal] = p.read();
  }
  return values;
}

// Compares byte by byte, so padding inside a record counts too; a length of 0 gives true.
bool AllBytes(const void* p, std::size_t n, uint8 value) {
  const auto* b = static_cast<const uint8*>(p);
  for (std::size_t i = 0u; i < n; ++i) {
    if (b[i] != value) {
      return false;
    }
  }
  return true;
}

TEST(ComSclApplPorts, ProcInitWritesExactlyTheListedReceivedPorts) {
  const std::map<std::string, int64_t> expected = ExpectedInitialValues();
  // The two sizes pin the lists: 23 single ports plus 53 ports from the nine whole PDUs make 76. A
  // port added to one of those PDUs changes the sum and stops the test here.
  ASSERT_EQ(kPorts.size(), 408u);
  ASSERT_EQ(expected.size(), 76u);

  FillPorts();
  // The snapshot is read back after the fill instead of being computed, because the same marker
  // byte gives a different number for each port width and sign.
  const std::map<std::string, int64_t> before = ReadPorts();
  ComScl_Appl_Proc_Init();
  const std::map<std::string, int64_t> after = ReadPorts();

  for (const auto& [name, value] : after) {
    const auto e = expected.find(name);
    if (e != expected.end()) {
      EXPECT_EQ(value, e->second) << "ApplPort_" << name;
    } else {
      EXPECT_EQ(value, before.at(name)) << "ApplPort_" << name << " was written";
    }
  }

  // FrPdu11Sig16Bit goes through its staging variable; the other staging
  // variables are not touched.
  EXPECT_EQ(ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l, 1u);
// The comparison by name leaves out the one staging variable that was just checked for 1; the
// others must still hold the marker in every byte.
#define CHECK_STAGING(name)                                                          \
  if (std::string(#name) != "FrPdu11Sig16Bit") {                                     \
    EXPECT_TRUE(AllBytes(&ComScl_Appl_ApplPort_##name##_l,                           \
                         sizeof(ComScl_Appl_ApplPort_##name##_l), kMarker))          \
        << #name;                                                                    \
  }
  COMSCL_APPL_STAGED_PORTS(CHECK_STAGING)
#undef CHECK_STAGING

  // The steering record is cleared through its staging copy; the transmitted
  // tolerance record is left alone.
  EXPECT_EQ(NMSG_Sas_ST.Mode_UB, 0u);
  EXPECT_EQ(NMSG_Sas_ST.MsgCounter_UB, 0u);
  EXPECT_EQ(NMSG_Sas_ST.SteeringWheelAngle_SW, 0);
  EXPECT_EQ(ComScl_Appl_NMSG_Sas_ST_l.Mode_UB, 0u);
  EXPECT_EQ(ComScl_Appl_NMSG_Sas_ST_l.MsgCounter_UB, 0u);
  EXPECT_EQ(ComScl_Appl_NMSG_Sas_ST_l.SteeringWheelAngle_SW, 0);
  EXPECT_TRUE(AllBytes(&NMSG_WheelToleranceInfo_FR_ST, sizeof(NMSG_WheelToleranceInfo_FR_ST), kMarker));

  // The same call starts the working factor table.
  EXPECT_EQ(std::memcmp(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors)), 0);
}

// Separates the two steps of the start: the factor table is filled by ComScl_Appl_Proc_Init, but
// the port initialisation on its own must not write to it.
TEST(ComSclApplPorts, PortInitLeavesTheFactorsAlone) {
  std::memset(ComScl_Appl_Scl_Factors, kMarker, sizeof(ComScl_Appl_Scl_Factors));
  ComScl_Appl_ApplicationPort_Init();
  EXPECT_TRUE(AllBytes(ComScl_Appl_Scl_Factors, sizeof(ComScl_Appl_Scl_Factors), kMarker));
}

struct Row {
  unsigned index;
  uint8 shift;
  sint32 a, b, c, d;
};

TEST(ComSclApplPorts, InitABCDFactorsCopiesTheWholeTable) {
  // Fixes the table at 134 rows, so the whole-table memcmp below covers exactly those.
  ASSERT_EQ(sizeof(ComScl_Appl_Scl_Factors), 134u * sizeof(ComScl_Appl_Scl_Factors_tst));
  std::memset(ComScl_Appl_Scl_Factors, kMarker, sizeof(ComScl_Appl_Scl_Factors));
  ComScl_Appl_InitABCDFactors();
  EXPECT_EQ(std::memcmp(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors)), 0);

  const Row rows[] = {
      {0u, 0u, -1, 1, 1, 0},
      {6u, 0u, INT32_MIN, 65537, 1, 0},
      {24u, 14u, 0, 59035, 16384, 0},
      {28u, 26u, 0, 241591910, 67108864, 0},
      {30u, 19u, 0, 6291456, 11324621, 6501171},
      {31u, 23u, 0, 8388608, 60397978, -8388608},
      {44u, 1u, 0, 2, 4, 0},
      {73u, 0u, 1, 1, 1, 0},
      {79u, 0u, INT32_MIN, -1, -65537, 0},
  };
  // The memcmp shows only that both tables agree; these samples pin the numbers. In the scaled
  // rows the coefficients carry a common power of two given by the shift: row 44 has shift 1 and
  // holds 2 and 4 for 1 and 2, which is x / 2, and row 28 has 241591910 / 2^26, about 3.6.
  for (const Row& r : rows) {
    const ComScl_Appl_Scl_Factors_tst& f = ComScl_Appl_Scl_Factors[r.index];
    EXPECT_EQ(f.ShiftFactor, r.shift) << "row " << r.index;
    EXPECT_EQ(f.FactorA, r.a) << "row " << r.index;
    EXPECT_EQ(f.FactorB, r.b) << "row " << r.index;
    EXPECT_EQ(f.FactorC, r.c) << "row " << r.index;
    EXPECT_EQ(f.FactorD, r.d) << "row " << r.index;
  }
}

// The rows that the scaling computes as A + B x, without division, must
// read C 1 and D 0, so that the full conversion of the same row gives the same
// result; the receive rows add a constant term.
TEST(ComSclApplPorts, ShortcutRowsHaveUnitDenominators) {
  struct Shortcut {
    // The index counts rows of the constant table; receive selects the additional check on the
    // constant term.
    unsigned index;
    bool receive;
  };
  const Shortcut rows[] = {{0u, true},   {6u, true},   {12u, true},  {13u, true},  {16u, true},
                           {37u, true},  {40u, true},  {73u, false}, {74u, false}, {78u, false},
                           {91u, false}, {93u, false}, {96u, false}};
  // A zero FactorB would make the result independent of the raw value, and for receive rows a zero
  // FactorA would drop the constant term, so both are excluded along with a denominator other than
  // 1.
  for (const Shortcut& r : rows) {
    const ComScl_Appl_Scl_Factors_tst& f = ComScl_Appl_Scl_Factors_acst[r.index];
    EXPECT_EQ(f.FactorC, 1) << "row " << r.index;
    EXPECT_EQ(f.FactorD, 0) << "row " << r.index;
    EXPECT_NE(f.FactorB, 0) << "row " << r.index;
    if (r.receive) {
      EXPECT_NE(f.FactorA, 0) << "row " << r.index;
    }
  }
}

}  // namespace
