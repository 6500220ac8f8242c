// Timeout, confirmation and transmit callbacks of the signal adaptation
// layer, with the recording fake of the diagnostic event manager.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ComScl_Appl.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_TxAliveCounter.h"
#include "DemFake.h"
#include "kvo_E2EWP_P02.h"

namespace {

using demfake::g_reports;
using demfake::kFailed;
using demfake::kPassed;
using demfake::Report;

// The callbacks work on global flag bytes, alive counters and end-to-end states. All of these go
// back to zero before each test, so a first transmission carries counter 1 and the first report in
// g_reports belongs to the test. The end-to-end configurations are only read and stay as they are.
class ComSclApplCbk : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    std::memset(ComScl_Appl_RxPduFlags_au8, 0, sizeof ComScl_Appl_RxPduFlags_au8);
    std::memset(ComScl_Appl_RxSigGrpFlags_au8, 0, sizeof ComScl_Appl_RxSigGrpFlags_au8);
    std::memset(ComScl_Appl_TxPduFlags_au8, 0, sizeof ComScl_Appl_TxPduFlags_au8);
    // Sets the counter last sent, not the next one; each callout adds 1 before it writes.
    ComScl_Appl_SetTxAliveCounters(0u);
    kvo_E2EWP_CheckState_Cfg_Msg12 = {};
    kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01 = {};
    kvo_E2EWP_ProtectState_Cfg_Msg52_Msg52SigGroup01 = {};
    kvo_E2EWP_ProtectState_Cfg_Msg54 = {};
    kvo_E2EWP_ProtectState_Cfg_Msg69_Msg69SigGroup01 = {};
  }
};

// ---------------------------------------------------------------------------
// Reception timeouts

struct RxTimeoutCase {
  const char* name;
  void (*callback)(void);
  bool group;  // flag byte in the group table
  // Position in the table chosen by group. It is not the message number: Msg30 has 26 and FrPdu01
  // has 27.
  uint8 index;
  // True if a pending DLC error, bit 7 of the flag byte, holds the timeout back; false for
  // FlexRay.
  bool can;
  Dem_EventIdType event;  // 0: none
};

// One name gives both the trace text and the callback, so a row cannot pair a name with another
// PDU's function.
#define PDU(name, index, can, event) {#name, Com_RxTimeoutCbk_##name, false, index, can, event}
#define GRP(name, index, can, event) {#name, Com_RxTimeoutCbk_##name, true, index, can, event}
// The PDU rows run from index 0 to 44 and the group rows from 0 to 9. Both start at 0 because they
// address different tables.
const RxTimeoutCase kRxTimeouts[] = {
    PDU(Msg00_Rx, 0, true, 0),     PDU(Msg01, 1, true, 0),        PDU(Msg02, 2, true, 67),
    PDU(Msg03, 3, true, 0),        PDU(Msg04, 4, true, 70),       PDU(Msg05, 5, true, 0),
    PDU(Msg06, 6, true, 0),        PDU(Msg07, 7, true, 0),        PDU(Msg08, 8, true, 0),
    PDU(Msg09, 9, true, 0),        PDU(Msg10, 10, true, 0),       PDU(Msg11, 11, true, 0),
    PDU(Msg12, 12, true, 37),      PDU(Msg13, 13, true, 0),       PDU(Msg14, 14, true, 0),
    PDU(Msg15, 15, true, 0),       PDU(Msg16, 16, true, 0),       PDU(Msg17, 17, true, 0),
    PDU(Msg18, 18, true, 0),       PDU(Msg19, 19, true, 0),       PDU(Msg20_Rx, 20, true, 0),
    PDU(Msg21_Rx, 21, true, 0),    PDU(Msg22_Rx, 22, true, 0),    PDU(Msg23_Rx, 23, true, 0),
    PDU(Msg24, 24, true, 0),       PDU(Msg25_Array, 25, true, 0), PDU(Msg30, 26, true, 0),
    PDU(FrPdu01, 27, false, 0),    PDU(FrPdu05, 28, false, 0),    PDU(FrPdu06, 29, false, 0),
    PDU(FrPdu07, 30, false, 0),    PDU(FrPdu08, 31, false, 0),    PDU(FrPdu09, 32, false, 0),
    PDU(FrPdu10, 33, false, 0),    PDU(FrPdu11, 34, false, 0),    PDU(FrPdu12, 35, false, 0),
    PDU(FrPdu13, 36, false, 0),    PDU(FrPdu14, 37, false, 0),    PDU(FrPdu15, 38, false, 51),
    PDU(FrPdu16, 39, false, 0),    PDU(FrPdu17, 40, false, 0),    PDU(FrPdu18, 41, false, 0),
    PDU(FrPdu19, 42, false, 0),    PDU(FrPdu20, 43, false, 0),    PDU(FrPdu21, 44, false, 0),
    GRP(Msg02SigGroup01, 0, true, 31),    GRP(Msg14SigGroup01, 1, true, 0),
    GRP(Msg24SigGroup01, 2, true, 36),    GRP(Msg25_Array1, 3, true, 0),
    GRP(Msg25_Array2, 4, true, 0),        GRP(Msg25_Array3, 5, true, 0),
    GRP(Msg25_Array4, 6, true, 0),        GRP(FrPdu12SigGroup01, 7, false, 25),
    GRP(FrPdu12SigGroup02, 8, false, 0),  GRP(FrPdu21SigGroup01, 9, false, 28),
};
#undef PDU
#undef GRP

// The pointer leads into the live table, so writing through it sets the state the callback will
// find.
uint8* FlagOf(const RxTimeoutCase& c) {
  return c.group ? &ComScl_Appl_RxSigGrpFlags_au8[c.index] : &ComScl_Appl_RxPduFlags_au8[c.index];
}

// Every callback marks its own byte only, with its own event; a pending DLC
// error suppresses one CAN timeout and is consumed, FlexRay ignores bit 7.
TEST_F(ComSclApplCbk, RxTimeoutTable) {
  // 45 PDUs and 10 signal groups. A new row needs this number raised.
  ASSERT_EQ(std::size(kRxTimeouts), 55u);
  // The three starts are no flag at all, bit 7 together with others, and others without bit 7, so
  // both the held-back path and the untouched bits are covered.
  for (const uint8 before : {uint8{0x00}, uint8{0x92}, uint8{0x60}}) {
    for (const RxTimeoutCase& c : kRxTimeouts) {
      SCOPED_TRACE(testing::Message() << c.name << " flags 0x" << std::hex << int{before});
      // Called by hand because the framework runs it once per test, not once per row. It must come
      // before the flag byte is set, since it clears the tables.
      SetUp();
      *FlagOf(c) = before;
      std::array<uint8, COMSCL_APPL_NUM_RX_PDUS> pdus{};
      std::array<uint8, COMSCL_APPL_NUM_RX_SIGGRPS> groups{};
      // The copies are taken after the start flags are set and before the callback runs. Only the
      // tested byte is then changed in them.
      std::memcpy(pdus.data(), ComScl_Appl_RxPduFlags_au8, pdus.size());
      std::memcpy(groups.data(), ComScl_Appl_RxSigGrpFlags_au8, groups.size());

      c.callback();

      const bool suppressed = c.can && (before & 0x80u) != 0u;
      // From 0x92 a CAN timeout is held back and loses only bit 7, giving 0x12. A FlexRay timeout
      // from the same value sets bit 0 and keeps bit 7, giving 0x93. From 0x60 both give 0x61.
      uint8 expected = suppressed ? before : static_cast<uint8>(before | 0x01u);
      if (c.can) expected = static_cast<uint8>(expected & 0x7Fu);
      (c.group ? groups[c.index] : pdus[c.index]) = expected;
      // Comparing the whole tables also catches a callback that marks a neighbour's byte or the
      // wrong table.
      EXPECT_EQ(0, std::memcmp(pdus.data(), ComScl_Appl_RxPduFlags_au8, pdus.size()));
      EXPECT_EQ(0, std::memcmp(groups.data(), ComScl_Appl_RxSigGrpFlags_au8, groups.size()));
      std::vector<Report> want;
      if (c.event != 0u && !suppressed) want.push_back({c.event, kFailed, 0u, 0u});
      EXPECT_EQ(g_reports, want);
    }
  }
}

TEST_F(ComSclApplCbk, DlcErrorHoldsBackOneTimeoutOfMsg04) {
  // The rest of the test builds on the 0x92 this call leaves behind, so a wrong result ends the
  // test here.
  ASSERT_EQ(ComScl_Appl_DlcErrorNotification(58u, 5u), 1u);  // Msg04: no DLC event
  ASSERT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0x92u);
  Com_RxTimeoutCbk_Msg04();
  // The first timeout only uses up bit 7: 0x92 becomes 0x12, without bit 0 and without a report.
  // The second finds bit 7 clear, sets bit 0 to give 0x13 and reports event 70.
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0x12u);
  EXPECT_TRUE(g_reports.empty());
  Com_RxTimeoutCbk_Msg04();
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0x13u);
  EXPECT_EQ(g_reports, (std::vector<Report>{{70u, kFailed, 0u, 0u}}));
}

// The end-to-end receivers count the missing reception in their check state,
// also when a DLC error held the timeout back.
TEST_F(ComSclApplCbk, RxTimeoutStepsEndToEndCheckWithNoNewData) {
  // Set to TRUE so that the FALSE expected below must come from the callbacks.
  kvo_E2EWP_CheckState_Cfg_Msg12.NewDataAvailable = TRUE;
  kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01.NewDataAvailable = TRUE;
  // Holds back the first of the two Msg12 timeouts. The check still counts both, hence 2 in its
  // counter but a single report of event 37.
  ComScl_Appl_RxPduFlags_au8[12] = 0x80u;
  Com_RxTimeoutCbk_Msg12();
  Com_RxTimeoutCbk_Msg12();
  Com_RxTimeoutCbk_Msg14SigGroup01();
  for (const E2E_P02CheckStateType* s :
       {&kvo_E2EWP_CheckState_Cfg_Msg12, &kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01}) {
    EXPECT_EQ(s->NewDataAvailable, FALSE);
    EXPECT_EQ(s->Status, E2E_P02STATUS_NONEWDATA);
  }
  EXPECT_EQ(kvo_E2EWP_CheckState_Cfg_Msg12.NoNewOrRepeatedDataCounter, 2u);
  EXPECT_EQ(kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01.NoNewOrRepeatedDataCounter, 1u);
  EXPECT_EQ(g_reports, (std::vector<Report>{{37u, kFailed, 0u, 0u}}));  // the second call only
}

// ---------------------------------------------------------------------------
// Transmit confirmations and timeouts

struct TxCase {
  const char* name;
  void (*confirm)(void);
  void (*timeout)(void);  // nullptr: Com monitors no deadline
  // Position of the PDU's byte in ComScl_Appl_TxPduFlags_au8.
  uint8 index;
};

#define TX(name, index) {#name, Com_TxConfirmCbk_##name, Com_TxTimeoutCbk_##name, index}
// For PDUs that have no timeout callback, so that the table does not name a function for them.
#define TX_NO_DEADLINE(name, index) {#name, Com_TxConfirmCbk_##name, nullptr, index}
const TxCase kTx[] = {
    TX(Msg00_Tx, 0),  TX(Msg20_Tx, 1),    TX(Msg21_Tx, 2),    TX(Msg22_Tx, 3),    TX(Msg23_Tx, 4),
    TX(Msg50, 5),     TX(Msg51, 6),       TX_NO_DEADLINE(Msg52, 7), TX(Msg53, 8), TX(Msg54, 9),
    TX(Msg55, 10),    TX(Msg56, 11),      TX(Msg57, 12),      TX(Msg58, 13),      TX(Msg59, 14),
    TX_NO_DEADLINE(Msg60, 15), TX(Msg61, 16), TX(Msg62, 17),  TX(Msg63, 18),      TX(Msg64, 19),
    TX(Msg65, 20),    TX(Msg66, 21),      TX(Msg67, 22),      TX(Msg68, 23),      TX(Msg69, 24),
    TX(Msg70_Array, 25), TX(FrPdu50, 26), TX(FrPdu51, 27),    TX(FrPdu52, 28),    TX(FrPdu53, 29),
    TX(FrPdu54, 30),  TX(FrPdu55, 31),    TX(FrPdu56, 32),    TX(FrPdu57, 33),    TX(FrPdu58, 34),
    TX(FrPdu59, 35),  TX(FrPdu60, 36),    TX(FrPdu61, 37),    TX(FrPdu62, 38),    TX(FrPdu63, 39),
    TX(FrPdu64, 40),  TX(FrPdu65, 41),    TX(FrPdu66, 42),    TX(FrPdu67, 43),
};
#undef TX
#undef TX_NO_DEADLINE

// A timeout sets and a confirmation clears bit 0 of the PDU's own byte;
// repeated calls are idempotent and bits 1 to 7 stay as they were.
TEST_F(ComSclApplCbk, TxConfirmationAndTimeoutTable) {
  // A PDU added to the layer without a row here stops the test, so none goes untested unnoticed.
  ASSERT_EQ(std::size(kTx), COMSCL_APPL_NUM_TX_PDUS);
  for (const TxCase& c : kTx) {
    SCOPED_TRACE(c.name);
    // 0xA4 has bit 0 clear and a mix of set and clear bits above it, so a change to one of those
    // shows as well. A timeout turns it into 0xA5, a confirmation back into 0xA4.
    std::memset(ComScl_Appl_TxPduFlags_au8, 0xA4, sizeof ComScl_Appl_TxPduFlags_au8);
    std::array<uint8, COMSCL_APPL_NUM_TX_PDUS> expected;
    expected.fill(0xA4u);
    if (c.timeout != nullptr) {
      c.timeout();
      c.timeout();
      expected[c.index] = 0xA5u;
      EXPECT_EQ(0, std::memcmp(expected.data(), ComScl_Appl_TxPduFlags_au8, expected.size()));
    }
    // For a PDU without a deadline the bit was never set, and the confirmation must leave 0xA4
    // unchanged.
    c.confirm();
    c.confirm();
    expected[c.index] = 0xA4u;
    EXPECT_EQ(0, std::memcmp(expected.data(), ComScl_Appl_TxPduFlags_au8, expected.size()));
  }
}

TEST_F(ComSclApplCbk, OnlyMsg50ReportsItsTransmission) {
  for (const TxCase& c : kTx) {
    // Index 5 is Msg50, the one PDU whose timeout and confirmation reach the event manager.
    if (c.index != 5u) {
      c.confirm();
      if (c.timeout != nullptr) c.timeout();
    }
  }
  EXPECT_TRUE(g_reports.empty());
  Com_TxTimeoutCbk_Msg50();
  Com_TxConfirmCbk_Msg50();
  // The timeout reports event 76 as failed and the confirmation reports it as passed, in the order
  // of the calls.
  EXPECT_EQ(g_reports, (std::vector<Report>{{76u, kFailed, 0u, 0u}, {76u, kPassed, 0u, 0u}}));
  EXPECT_EQ(ComScl_Appl_TxPduFlags_au8[5], 0u);
}

// ---------------------------------------------------------------------------
// Transmit callouts. Expected frames are built bit by bit here, not with the
// packing library.

using Frame = std::array<uint8, 8>;

// Equal bytes cancel out. Once the XOR of a range is stored in a byte of that range that was 0
// before, the XOR over the whole range is 0, which several tests below use as their check. A
// length of 0 gives 0.
uint8 Xor(const uint8* p, unsigned n) {
  uint8 x = 0;
  for (unsigned i = 0; i < n; ++i) x = static_cast<uint8>(x ^ p[i]);
  return x;
}

// Counts bits from the lowest bit of byte 0 upwards, so bit 9 is bit 1 of byte 1.
void SetBit(uint8* p, unsigned bit, bool v) {
  const uint8 m = static_cast<uint8>(1u << (bit % 8u));
  p[bit / 8u] = static_cast<uint8>(v ? (p[bit / 8u] | m) : (p[bit / 8u] & ~m));
}

// The first Msg50_Tx with the group update bit set: group counter 1 in byte 0
// bits 3 to 5, group checksum in byte 3, PDU counter 1 across bytes 0 and 1,
// 12-bit checksum from byte 6 bit 4.
TEST_F(ComSclApplCbk, Msg50FirstTransmissionWithGroupUpdate) {
  Frame f{0x27, 0x5E, 0x81, 0x99, 0x10, 0x20, 0xFF, 0xFF};  // byte 0 bit 5 set
  Frame want = f;
  // The 3-bit counter covers the update bit: 0x27 becomes 0x0F, with bit 5 now part of the
  // counter.
  want[0] = static_cast<uint8>((want[0] & ~0x38u) | (1u << 3));  // group counter 1
  // The group checksum must be formed before the PDU counter changes bytes 0 and 1: 0x0F ^ 0x5E ^
  // 0x81 = 0xD0.
  want[3] = Xor(want.data(), 3);
  want[0] = static_cast<uint8>((want[0] & ~0xC0u) | 0x40u);  // PDU counter 1: bits 0,1
  want[1] = static_cast<uint8>(want[1] & ~0x03u);           // PDU counter bits 2,3
  // The checksum field is emptied before the XOR is taken, because the XOR runs over the field's
  // own bytes too.
  want[6] = static_cast<uint8>(want[6] & 0x0Fu);
  want[7] = 0;
  const uint8 x = Xor(want.data(), 8);
  // The XOR is 0x7D here. Its low half goes to the upper bits of byte 6, giving 0xDF, and its high
  // half to byte 7, giving 0x07. The upper four bits of the 12-bit field stay 0.
  want[6] = static_cast<uint8>(want[6] | ((x & 0x0Fu) << 4));
  want[7] = static_cast<uint8>(x >> 4);

  EXPECT_EQ(Com_TxCbk_Msg50(95u, f.data()), TRUE);
  EXPECT_EQ(f, want);
  EXPECT_EQ((f[0] >> 5) & 1u, 0u);  // the update bit reads 0 now
  EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_Msg50SigGroup01(), 1u);
  EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_Msg50(), 1u);
}

// A group-gated callout with the gate clear leaves the group as Com built it.
TEST_F(ComSclApplCbk, GroupCountersWaitForTheUpdateBit) {
  // Byte 0 is 0, so the update bit, bit 5, is clear. The group's checksum in byte 3 and its
  // counter stay as they were, while the PDU counter still moves to 1.
  Frame msg50{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  Com_TxCbk_Msg50(95u, msg50.data());
  EXPECT_EQ(msg50[3], 0x33u);
  EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_Msg50SigGroup01(), 0u);
  EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_Msg50(), 1u);

  std::array<uint8, 192> fr66{};
  // The pattern gives byte 0 the value 2, which leaves the gate in bit 0 clear and makes a change
  // in the other bytes visible.
  for (unsigned i = 0; i < fr66.size(); ++i) fr66[i] = static_cast<uint8>(i * 7u + 2u);
  const auto fr66Before = fr66;
  Com_TxCbk_FrPdu66(14u, fr66.data());
  EXPECT_EQ(fr66, fr66Before);
  EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_FrPdu66SigGroup01(), 0u);

  // 0xFE has every bit except the gate in bit 0 set.
  std::array<uint8, 10> fr67{0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const auto fr67Before = fr67;
  Com_TxCbk_FrPdu67(26u, fr67.data());
  EXPECT_EQ(fr67, fr67Before);
  EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_FrPdu67SigGroup01(), FALSE);
}

// FrPdu66: counter in byte 25, the group's XOR (bytes 25 to 91) in the 16-bit
// field at PDU bytes 43 and 44.
TEST_F(ComSclApplCbk, FrPdu66GroupCounterAndChecksum) {
  std::array<uint8, 192> f{};
  for (unsigned i = 0; i < f.size(); ++i) f[i] = static_cast<uint8>(i * 13u + 5u);
  // Opens the group's gate; without it the callout would leave the frame unchanged.
  f[0] |= 1u;
  auto want = f;
  want[25] = 1u;
  // Both bytes of the field lie inside the range from 25 to 91 and have to be 0 while the XOR is
  // formed. The result has 8 bits, so it goes into byte 43 and byte 44 stays 0.
  want[43] = 0;
  want[44] = 0;
  want[43] = Xor(&want[25], 67);
  EXPECT_EQ(Com_TxCbk_FrPdu66(14u, f.data()), TRUE);
  EXPECT_EQ(f, want);
  EXPECT_EQ(Xor(&f[25], 67), 0u);
}

// FrPdu67: byte 0 bit 0 carries the counter's lowest bit (1, 0, 1, ...); the
// 8-bit Motorola checksum at bit 50 covers bytes 0 to 7.
TEST_F(ComSclApplCbk, FrPdu67AlternatesItsCounterBit) {
  // The rounds share one running counter, so their order matters and the fixture is not reset
  // between them.
  for (const uint8 counter : {1u, 2u, 3u}) {
    std::array<uint8, 10> f{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x55, 0xAA};
    auto want = f;
    // Bit 0 is the gate on the way in and the counter on the way out. The frame is therefore built
    // anew with the bit set in each round, and the second round must clear it.
    SetBit(want.data(), 0, (counter & 1u) != 0u);
    want[6] = static_cast<uint8>(want[6] & ~0x07u);
    want[7] = static_cast<uint8>(want[7] & ~0xF8u);
    const uint8 x = Xor(want.data(), 8);
    // The field lies across two bytes: the upper three bits of the XOR go to the low end of byte
    // 6, the lower five to the high end of byte 7. In the first round the XOR is 0xED, which makes
    // these bytes 0xCF and 0x6F.
    want[6] = static_cast<uint8>(want[6] | (x >> 5));
    want[7] = static_cast<uint8>(want[7] | ((x & 0x1Fu) << 3));
    EXPECT_EQ(Com_TxCbk_FrPdu67(26u, f.data()), TRUE);
    EXPECT_EQ(f, want) << "transmission " << int{counter};
    // The stored counter goes on as 1, 2, 3, although the frame carries only its lowest bit.
    EXPECT_EQ(ComScl_Appl_GetTxAliveCounter_FrPdu67SigGroup01(), counter);
  }
}

// Byte-aligned 8-bit checksums: the XOR of the whole PDU is 0 afterwards.
TEST_F(ComSclApplCbk, ByteAlignedChecksumsZeroThePdu) {
  Frame msg62{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  Com_TxCbk_Msg62(35u, msg62.data());
  EXPECT_EQ(Xor(msg62.data(), 8), 0u);
  EXPECT_EQ((Frame{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC}), (Frame{msg62[0], msg62[1], msg62[2], msg62[3],
                                                                      msg62[4], msg62[5], msg62[6]}));
  Frame fr52{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  Com_TxCbk_FrPdu52(0u, fr52.data());
  EXPECT_EQ(Xor(fr52.data(), 8), 0u);
  EXPECT_EQ(fr52[6] & 0x03u, 0u);  // counter 1: bits 3, 2 in byte 6 bits 1, 0
  // Counter 1 is 0001 in four bits: the upper pair 00 is in byte 6 and the lower pair 01 here.
  EXPECT_EQ(fr52[7] >> 6, 1u);     // bits 1, 0 in byte 7 bits 7, 6
}

// FrPdu53: counter in byte 6 bits 6 to 3; the 15th and 16th send 15 and 0.
TEST_F(ComSclApplCbk, CountersWrapAfterFifteen) {
  // Seventeen rounds go one past the wrap, so the step from 0 back to 1 is seen as well.
  for (unsigned n = 1; n <= 17; ++n) {
    Frame f{0, 0, 0, 0, 0, 0, 0xFF, 0};
    Com_TxCbk_FrPdu53(1u, f.data());
    const uint8 expected = static_cast<uint8>(n % 16u);
    EXPECT_EQ((f[6] >> 3) & 0x0Fu, expected) << "transmission " << n;
    // Byte 6 starts as 0xFF; the mask 0x87 selects the four bits around the counter, which must
    // all still be set.
    EXPECT_EQ(f[6] & 0x87u, 0x87u);
  }
}

TEST_F(ComSclApplCbk, SetTxAliveCountersMovesEveryNextCounter) {
  ComScl_Appl_SetTxAliveCounters(9u);
  // These two values are read directly from their variables and hold the 9 itself, as nothing has
  // been sent yet.
  EXPECT_EQ(ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52SigGroup01, 9u);
  EXPECT_EQ(ComScl_Appl_Prv_BufferedTxAliveCounter_Msg69SigGroup01, 9u);
  Frame f{};
  // Sets the update bit of Msg50, without which its group counter would stay at 9. The first bytes
  // of the FrPdu66 and FrPdu67 frames are set to 1 for the same reason.
  f[0] = 0x20u;
  Com_TxCbk_Msg50(95u, f.data());
  f = {};
  Com_TxCbk_Msg52(96u, f.data());
  Com_TxCbk_FrPdu52(0u, f.data());
  Com_TxCbk_FrPdu53(1u, f.data());
  std::array<uint8, 192> fr66{};
  fr66[0] = 1u;
  Com_TxCbk_FrPdu66(14u, fr66.data());
  EXPECT_EQ(fr66[25], 10u);
  std::array<uint8, 10> fr67{1};
  Com_TxCbk_FrPdu67(26u, fr67.data());
  for (const uint8 cell :
       {ComScl_Appl_GetTxAliveCounter_Msg50SigGroup01(), ComScl_Appl_GetTxAliveCounter_Msg50(),
        ComScl_Appl_GetTxAliveCounter_Msg52(), ComScl_Appl_GetTxAliveCounter_FrPdu52(),
        ComScl_Appl_GetTxAliveCounter_FrPdu53(), ComScl_Appl_GetTxAliveCounter_FrPdu66SigGroup01(),
        static_cast<uint8>(ComScl_Appl_GetTxAliveCounter_FrPdu67SigGroup01())}) {
    EXPECT_EQ(cell, 10u);
  }
}

// The end-to-end protected PDUs carry the profile's header as the library
// writes it; Msg52 then gets its counter and 1-bit checksum on top.
TEST_F(ComSclApplCbk, EndToEndPdusAreProtectedBeforeCounterAndChecksum) {
  const Frame data{0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  for (int round = 0; round < 2; ++round) {
    // The library works on copies taken before the callouts run. Both sides then start a round
    // from the same state, and the reference does not advance the live counters.
    E2E_P02ProtectStateType s52 = kvo_E2EWP_ProtectState_Cfg_Msg52_Msg52SigGroup01;
    E2E_P02ProtectStateType s54 = kvo_E2EWP_ProtectState_Cfg_Msg54;
    E2E_P02ProtectStateType s69 = kvo_E2EWP_ProtectState_Cfg_Msg69_Msg69SigGroup01;
    Frame w52 = data, w54 = data, w69 = data;
    ASSERT_EQ(E2E_P02Protect(&kvo_E2EWP_Config_Cfg_Msg52_Msg52SigGroup01, &s52, w52.data()), E_OK);
    ASSERT_EQ(E2E_P02Protect(&kvo_E2EWP_Config_Cfg_Msg54, &s54, w54.data()), E_OK);
    ASSERT_EQ(E2E_P02Protect(&kvo_E2EWP_Config_Cfg_Msg69_Msg69SigGroup01, &s69, w69.data()), E_OK);
    // Msg52 counter (round + 1) at Motorola bit 49, then checksum bit 56.
    const uint8 counter = static_cast<uint8>(round + 1);
    // The upper two counter bits go to the low end of byte 6, the lower two to the top of byte 7.
    // Counter 1 adds nothing to byte 6 and 0x40 to byte 7.
    w52[6] = static_cast<uint8>((w52[6] & ~0x03u) | (counter >> 2));
    // The mask 0xC1 also clears bit 0, the place of the checksum, so that the old bit does not
    // enter the XOR on the next line.
    w52[7] = static_cast<uint8>((w52[7] & ~0xC1u) | ((counter & 0x03u) << 6));
    w52[7] = static_cast<uint8>(w52[7] | (Xor(w52.data(), 8) & 1u));

    Frame f52 = data, f54 = data, f69 = data;
    EXPECT_EQ(Com_TxCbk_Msg52(96u, f52.data()), TRUE);
    EXPECT_EQ(Com_TxCbk_Msg54(97u, f54.data()), TRUE);
    EXPECT_EQ(Com_TxCbk_Msg69(45u, f69.data()), TRUE);
    EXPECT_EQ(f52, w52);
    EXPECT_EQ(f54, w54);
    EXPECT_EQ(f69, w69);
    // The live state must have advanced exactly as the copy did, so the second round begins with
    // the next counter.
    EXPECT_EQ(kvo_E2EWP_ProtectState_Cfg_Msg52_Msg52SigGroup01.Counter, s52.Counter);
  }
}

}  // namespace
