// The Dcm test client's data and routine services as the diagnostic manager
// calls them: the condition-check and echo rules over every error code that
// matters, the reads, the writes (0x3000 refuses any byte out of step), the
// F211 counter and routines 0x0200 and 0x0201. Every output buffer is
// guarded: a service writes only the bytes of its identifier or block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Rte_ClientServer.h"
#include "SBTLwiRte_Clients.h"

namespace {

using Bytes = std::vector<uint8>;
// Used behind the buffers and as the start value of outputs, so a byte a service leaves alone
// reads back as 0xEE.
constexpr uint8 kGuard = 0xEEu;

// An output buffer of `n` bytes followed by guard bytes.
struct Out {
  // The whole buffer is filled, not only the tail, so a service that writes too few bytes is
  // noticed as well. The 8 extra bytes also keep a short overrun inside the vector, where
  // GuardKept() can find it.
  explicit Out(size_t n) : n(n), b(n + 8u, kGuard) {}
  uint8* data() { return b.data(); }
  // Gives the first n bytes whether they were written or not; comparing them with the expected
  // data is what shows a gap.
  Bytes Written() const { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }
  bool GuardKept() const {
    for (size_t i = n; i < b.size(); ++i) {
      if (b[i] != kGuard) return false;
    }
    return true;
  }
  size_t n;
  Bytes b;
};

// Result and error code are compared as one value because the rules tie them together, and a
// failed check then prints both.
struct Outcome {
  Std_ReturnType result;
  Dcm_NegativeResponseCodeType code;
  bool operator==(const Outcome& o) const { return result == o.result && code == o.code; }
};
// Lets GoogleTest print an Outcome in readable form. The casts to int keep byte-sized values from
// being printed as characters, and std::dec undoes the hex setting for whatever follows on the
// stream.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{" << int(o.result) << ", 0x" << std::hex << int(o.code) << std::dec << "}";
}

// The condition-check rule and the echo rule over the error codes handed in.
TEST(DcmClientServices, ConditionCheckAndEchoRules) {
  using Service = Std_ReturnType (*)(Dcm_NegativeResponseCodeType*);
  // The services that also take an operation status are wrapped with it fixed at 0, so they share
  // one signature with those that take only the error code. The lambdas capture nothing, which is
  // what lets them convert to the plain function pointer.
  auto cond3000 = [](Dcm_NegativeResponseCodeType* e) { return RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_CCR(0u, e); };
  auto cond1000_1 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_CCR(0u, e);
  };
  auto cond1000_2 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_CCR(0u, e);
  };
  auto freeze88 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_FreezeCurrentState(0u, e);
  };
  auto reset88 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ResetToDefault(0u, e);
  };
  // Freeze and reset of FE88 belong to this group, while those of FE89 follow the echo rule below.
  // The two identifiers cannot be swapped between the lists.
  const Service conditionChecks[] = {cond3000, cond1000_1, cond1000_2, freeze88, reset88};
  auto freeze89_1 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_FreezeCurrentState(0u, e);
  };
  auto reset89_1 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_ResetToDefault(0u, e);
  };
  auto freeze89_2 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_FreezeCurrentState(0u, e);
  };
  auto reset89_2 = [](Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_ResetToDefault(0u, e);
  };
  const Service echoes[] = {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ReturnControlToECU,
                            RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_ReturnControlToECU,
                            RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_ReturnControlToECU,
                            freeze89_1,
                            reset89_1,
                            freeze89_2,
                            reset89_2,
                            RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_CCR};
  // Each error code goes in through the same pointer on which the answer comes back. The condition
  // rule turns any code other than 0 into 0x22. The echo rule keeps 0x13, 0x22, 0x31 and 0x33 and
  // turns the others tried here, 0x10 and 0x7F, into 0x22. Both pass 0 with E_OK.
  const struct {
    Dcm_NegativeResponseCodeType in;
    Outcome condition;
    Outcome echo;
  } rows[] = {
      {0x00u, {E_OK, 0x00u}, {E_OK, 0x00u}},
      {0x33u, {E_NOT_OK, 0x22u}, {E_NOT_OK, 0x33u}},
      {0x31u, {E_NOT_OK, 0x22u}, {E_NOT_OK, 0x31u}},
      {0x13u, {E_NOT_OK, 0x22u}, {E_NOT_OK, 0x13u}},
      {0x22u, {E_NOT_OK, 0x22u}, {E_NOT_OK, 0x22u}},
      {0x10u, {E_NOT_OK, 0x22u}, {E_NOT_OK, 0x22u}},
      {0x7Fu, {E_NOT_OK, 0x22u}, {E_NOT_OK, 0x22u}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.in));
    for (Service s : conditionChecks) {
      // Set anew for every service, since the previous one may have replaced the code.
      Dcm_NegativeResponseCodeType code = row.in;
      const Std_ReturnType r = s(&code);
      EXPECT_EQ(row.condition, (Outcome{r, code}));
    }
    for (Service s : echoes) {
      Dcm_NegativeResponseCodeType code = row.in;
      const Std_ReturnType r = s(&code);
      EXPECT_EQ(row.echo, (Outcome{r, code}));
    }
  }
}

TEST(DcmClientServices, ShortTermAdjustmentNeedsBothControlBytes) {
  using Adjust = Std_ReturnType (*)(const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);
  const Adjust services[] = {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ShortTermAdjustment,
                             RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_ShortTermAdjustment,
                             RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_ShortTermAdjustment};
  // The control bytes must be exactly 0x11, 0x22 when the code is 0. A code handed in counts
  // first: 0x31 comes back even with good bytes, 0x33 comes back even with bad ones, and 0x12,
  // which is not among the echoed codes, becomes 0x22.
  const struct {
    Bytes control;
    Dcm_NegativeResponseCodeType in;
    Outcome out;
  } rows[] = {
      {{0x11, 0x22}, 0x00u, {E_OK, 0x00u}},     {{0x11, 0x00}, 0x00u, {E_NOT_OK, 0x22u}},
      {{0x00, 0x22}, 0x00u, {E_NOT_OK, 0x22u}}, {{0x11, 0x22}, 0x31u, {E_NOT_OK, 0x31u}},
      {{0x11, 0x22}, 0x12u, {E_NOT_OK, 0x22u}}, {{0x00, 0x00}, 0x33u, {E_NOT_OK, 0x33u}},
  };
  for (Adjust s : services) {
    for (const auto& row : rows) {
      SCOPED_TRACE(::testing::PrintToString(row.control) + " " + std::to_string(row.in));
      Dcm_NegativeResponseCodeType code = row.in;
      const Std_ReturnType r = s(row.control.data(), 0u, &code);
      EXPECT_EQ(row.out, (Outcome{r, code}));
    }
  }
}

TEST(DcmClientServices, ReadsFillExactlyTheirIdentifierBytes) {
  using Read = Std_ReturnType (*)(Dcm_OpStatusType, uint8*);
  // The length of the data doubles as the size of the identifier: the buffer is made just that
  // long, so a service writing one byte more hits the guard.
  const struct {
    Read read;
    Bytes data;
  } rows[] = {
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_RData, {0x11, 0x22, 0x33, 0x44}},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_RData, {0xFF, 0x00}},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_RData, {0x12, 0x34}},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_RData, {0xAA, 0xBB}},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_RData, {0xAA, 0xBB}},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_RData, {0xCC, 0xDD}},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_RData, {0xEE, 0xFF}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.data));
    Out out(row.data.size());
    EXPECT_EQ(E_OK, row.read(0u, out.data()));
    EXPECT_EQ(row.data, out.Written());
    EXPECT_TRUE(out.GuardKept());
  }
  // Starts at 0 so that the 4 has to come from the service. It must match the four bytes that the
  // read of 3000 gives in the table above.
  uint16 length = 0u;
  EXPECT_EQ(E_OK, RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_RDataLen(0u, &length));
  EXPECT_EQ(4u, length);
}

// Identifier 0x3000 takes up to 8 bytes that start at 0x11 and count up by
// 0x11; any byte out of step refuses the whole write.
TEST(DcmClientServices, Write3000ChecksEveryByte) {
  // Byte i has to be 0x11 * (i + 1), so the eighth is 0x88. 0x12, 0x23, 0x34, 0x45 has the right
  // steps but the wrong start, and 0x11, 0x30, 0x41, 0x52 goes wrong once and then steps
  // correctly; both are refused with 0x22. An empty write, nine bytes, or a code other than 0
  // gives 0x13 instead.
  const struct {
    Bytes data;
    Dcm_NegativeResponseCodeType in;
    Outcome out;
  } rows[] = {
      {{0x11, 0x22, 0x33, 0x44}, 0x00u, {E_OK, 0x00u}},
      {{0x11, 0x22}, 0x00u, {E_OK, 0x00u}},
      {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, 0x00u, {E_OK, 0x00u}},
      {{0x11, 0x22, 0x40, 0x44}, 0x00u, {E_NOT_OK, 0x22u}},  // wrong in the middle, last in step
      {{0x11, 0x30, 0x41, 0x52}, 0x00u, {E_NOT_OK, 0x22u}},
      {{0x11, 0x22, 0x33, 0x45}, 0x00u, {E_NOT_OK, 0x22u}},
      {{0x12, 0x23, 0x34, 0x45}, 0x00u, {E_NOT_OK, 0x22u}},
      {{0x11}, 0x00u, {E_NOT_OK, 0x00u}},
      {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}, 0x00u, {E_NOT_OK, 0x13u}},
      {{0x11, 0x22, 0x33, 0x44}, 0x31u, {E_NOT_OK, 0x13u}},
      {{}, 0x00u, {E_NOT_OK, 0x13u}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.data));
    Dcm_NegativeResponseCodeType code = row.in;
    // The length comes from the vector. For the empty row data() may be a null pointer, so the
    // service has to judge the length before it touches the data.
    const Std_ReturnType r = RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_WData(
        row.data.data(), static_cast<uint16>(row.data.size()), 0u, &code);
    EXPECT_EQ(row.out, (Outcome{r, code}));
  }
}

TEST(DcmClientServices, TwoByteWritesPassOnlyTheirValue) {
  using Write = Std_ReturnType (*)(const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);
  const struct {
    Write write;
    Bytes good;
    // False for FE33, whose write ignores the code handed in: it answers E_OK and leaves the 0x31
    // in place. The other two refuse with 0x22 even though the data is right.
    bool errorCodeMatters;
  } rows[] = {
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_WData, {0xFF, 0x00}, true},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_WData, {0x12, 0x34}, true},
      {RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_WData, {0xAA, 0xBB}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.good));
    Dcm_NegativeResponseCodeType code = 0u;
    // Braces evaluate their items from left to right, so the write runs before code is read. A
    // call with parentheses would not promise that order, and the old code could be compared.
    EXPECT_EQ((Outcome{E_OK, 0u}), (Outcome{row.write(row.good.data(), 0u, &code), code}));
    for (size_t i = 0; i < 2; ++i) {
      Bytes bad = row.good;
      // Flips the lowest bit of one byte at a time, 0xFF to 0xFE for example, so each byte is
      // shown to be checked by itself.
      bad[i] ^= 0x01u;
      code = 0u;
      EXPECT_EQ((Outcome{E_NOT_OK, 0x22u}), (Outcome{row.write(bad.data(), 0u, &code), code}));
    }
    code = 0x31u;
    const Std_ReturnType r = row.write(row.good.data(), 0u, &code);
    EXPECT_EQ(row.errorCodeMatters ? (Outcome{E_NOT_OK, 0x22u}) : (Outcome{E_OK, 0x31u}), (Outcome{r, code}));
  }
}

// The diagnostic manager cancels a pending write with no data. Every write
// service refuses that call without reading the data or changing its state.
TEST(DcmClientServices, WritesRefuseACancelWithoutData) {
  using Write = Std_ReturnType (*)(Dcm_NegativeResponseCodeType*);
  // Each lambda hides how its service takes the arguments. The one for F211 has no operation
  // status, so the null data pointer is all it can judge by.
  const struct {
    const char* did;
    Write write;
  } rows[] = {
      {"1000_1", [](Dcm_NegativeResponseCodeType* c) {
         return RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_WData(nullptr, DCM_CANCEL, c);
       }},
      {"1000_2", [](Dcm_NegativeResponseCodeType* c) {
         return RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_WData(nullptr, DCM_CANCEL, c);
       }},
      {"FE33_1", [](Dcm_NegativeResponseCodeType* c) {
         return RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_WData(nullptr, DCM_CANCEL, c);
       }},
      {"F211", [](Dcm_NegativeResponseCodeType* c) {
         return RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_WData(nullptr, c);
       }},
  };
  for (const auto& row : rows) {
    // Taken anew for every row, so the check holds whatever value earlier tests left. The counter
    // is the state that a write to F211 would change.
    const uint8 count = Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_RDPI_Count;
    Dcm_NegativeResponseCodeType code = 0u;
    const Std_ReturnType r = row.write(&code);
    EXPECT_EQ((Outcome{E_NOT_OK, 0x22u}), (Outcome{r, code})) << row.did;
    EXPECT_EQ(count, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_RDPI_Count) << row.did;
  }
}

// FE33's condition check refuses and leaves 1 in the trace; its read leaves 0x11.
TEST(DcmClientServices, Fe33TracesItsAccesses) {
  Dcm_NegativeResponseCodeType code = 0u;
  // Neither of the two trace values, so the 1 must come from the condition check and not from an
  // earlier access.
  Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read = 0xFFu;
  // Refused with 0x22 even though the code handed in is 0, unlike the condition checks in the
  // first test.
  EXPECT_EQ(E_NOT_OK, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_CCR(0u, &code));
  EXPECT_EQ(0x22u, code);
  EXPECT_EQ(1u, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read);
  Out out(2);
  RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_RData(0u, out.data());
  EXPECT_EQ(0x11u, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read);
}

TEST(DcmClientServices, F211CountsItsReads) {
  // Holds only as long as nothing in the same process has read or written F211 before. A new test
  // that does so has to come after this one or put the counter back to 1.
  EXPECT_EQ(1u, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_RDPI_Count);  // start value
  // The read counts first and then fills all four bytes with the new value, so from 1 the first
  // read gives 2, 2, 2, 2 and the second 3, 3, 3, 3.
  for (uint8 expected : {2u, 3u}) {
    Out out(4);
    EXPECT_EQ(E_OK, RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_RData(out.data()));
    EXPECT_EQ(Bytes(4, expected), out.Written());
    EXPECT_TRUE(out.GuardKept());
  }
  // A write sets the counter from its first byte, then echoes the code.
  const uint8 data[4] = {0xFF, 0, 0, 0};
  Dcm_NegativeResponseCodeType code = 0x31u;
  // The counter is set although the answer is E_NOT_OK, because the result follows only the code
  // handed in. The next read proves it: 0xFF plus 1 wraps to 0x00 in the 8-bit counter.
  EXPECT_EQ(E_NOT_OK, RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_WData(data, &code));
  EXPECT_EQ(0x31u, code);
  Out out(4);
  RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_RData(out.data());
  EXPECT_EQ(Bytes(4, 0x00u), out.Written());  // wraps
}

TEST(DcmClientServices, Routine0200) {
  // One call of start, stop or results. The outputs are what must stand in the two output bytes
  // afterwards, with kGuard for a byte that must stay untouched.
  struct Row {
    const char* what;
    uint8 in1, in2, op;
    Outcome out;
    Bytes outputs;
  };
  // These wrappers take the whole row so that three services with different parameters fit one
  // table.
  auto start = [](const Row& r, uint8* o1, uint8* o2, Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_Start(r.in1, r.in2, r.op, o1, o2, e);
  };
  auto stop = [](const Row& r, uint8* o1, uint8* o2, Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_Stop(r.in1, r.in2, r.op, o1, o2, e);
  };
  // The results service takes no input bytes, so in1 and in2 of its rows mean nothing.
  auto results = [](const Row& r, uint8* o1, uint8* o2, Dcm_NegativeResponseCodeType* e) {
    return RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_RequestResults(r.op, o1, o2, e);
  };
  using Fn = Std_ReturnType (*)(const Row&, uint8*, uint8*, Dcm_NegativeResponseCodeType*);
  // Start ignores the operation status, whereas stop and results answer any status other than 0
  // with 0x10 and write no outputs. A wrong input pair is refused with 0x22, yet both bytes are
  // still echoed: A1, A3 in gives A1, A3 out.
  const struct {
    Fn fn;
    Row row;
  } rows[] = {
      {start, {"start A1 A2", 0xA1, 0xA2, 0, {E_OK, 0x00u}, {0xA1, 0xA2}}},
      {start, {"start other", 0xA1, 0xA3, 0, {E_NOT_OK, 0x22u}, {0xA1, 0xA3}}},
      {start, {"start pending", 0xA1, 0xA2, 1, {E_OK, 0x00u}, {0xA1, 0xA2}}},
      {stop, {"stop B1 B2", 0xB1, 0xB2, 0, {E_OK, 0x00u}, {0xB1, 0xB2}}},
      {stop, {"stop other", 0xB0, 0xB2, 0, {E_NOT_OK, 0x22u}, {0xB0, 0xB2}}},
      {stop, {"stop pending", 0xB1, 0xB2, 1, {E_NOT_OK, 0x10u}, {kGuard, kGuard}}},
      {results, {"results", 0, 0, 0, {E_OK, 0x00u}, {0xD1, 0xD2}}},
      {results, {"results pending", 0, 0, 2, {E_NOT_OK, 0x10u}, {kGuard, kGuard}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row.what);
    uint8 o1 = kGuard, o2 = kGuard;
    // Starts at a code that no row expects, so the 0x00 of a success must have been written by the
    // service.
    Dcm_NegativeResponseCodeType code = 0x55u;
    const Std_ReturnType result = r.fn(r.row, &o1, &o2, &code);
    EXPECT_EQ(r.row.out, (Outcome{result, code}));
    EXPECT_EQ(r.row.outputs, (Bytes{o1, o2}));
  }
}

// Routine 0x0201 echoes its block: the length the caller hands in, but never
// more than the 10-byte block.
TEST(DcmClientServices, Routine0201CopiesAtMostItsBlock) {
  using Copy = Std_ReturnType (*)(const uint8*, Dcm_OpStatusType, uint8*, uint16*, Dcm_NegativeResponseCodeType*);
  // Longer than the block on purpose: a copy that runs past ten bytes would put 11, 12 and so on
  // over the guard instead of reading outside the source at once.
  const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (Copy copy : {RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_Start, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_Stop}) {
    // Nothing, part of the block, exactly the block, one byte more, and the largest length a
    // uint16 can hold, which would run far past both buffers if it were not limited.
    for (uint16 length : {uint16{0}, uint16{3}, uint16{10}, uint16{11}, uint16{0xFFFF}}) {
      SCOPED_TRACE(length);
      Out out(10);
      uint16 len = length;
      Dcm_NegativeResponseCodeType code = 0u;
      EXPECT_EQ(E_OK, copy(in.data(), 0u, out.data(), &len, &code));
      const size_t copied = length > 10u ? 10u : length;
      Bytes expected(in.begin(), in.begin() + static_cast<long>(copied));
      // Bytes beyond the copied length must be left as they were. With length 3 the block reads 1,
      // 2, 3 and then seven guard bytes.
      expected.resize(10, kGuard);
      EXPECT_EQ(expected, out.Written());
      EXPECT_TRUE(out.GuardKept());
      EXPECT_EQ(length, len);  // the diagnostic manager judges the length itself
    }
    Out out(10);
    uint16 len = 4u;
    Dcm_NegativeResponseCodeType code = 0u;
    // Operation status 1 is refused before anything is copied, even though the length of 4 is
    // within the block.
    EXPECT_EQ(E_NOT_OK, copy(in.data(), 1u, out.data(), &len, &code));
    EXPECT_EQ(0x10u, code);
    EXPECT_EQ(Bytes(10, kGuard), out.Written());
  }

  // The results are a fixed two bytes. The length starts at 9, so the 2 has to be set by the
  // service.
  Out out(2);
  uint16 len = 9u;
  Dcm_NegativeResponseCodeType code = 0u;
  EXPECT_EQ(E_OK, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_RequestResults(0u, out.data(), &len, &code));
  EXPECT_EQ((Bytes{0xC1, 0xC1}), out.Written());
  EXPECT_TRUE(out.GuardKept());
  EXPECT_EQ(2u, len);
  // Set back to 9 because the refused call must also leave 2 in the length, although it answers
  // 0x10.
  len = 9u;
  EXPECT_EQ(E_NOT_OK, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_RequestResults(1u, out.data(), &len, &code));
  EXPECT_EQ(0x10u, code);
  EXPECT_EQ(2u, len);
}

}  // namespace
