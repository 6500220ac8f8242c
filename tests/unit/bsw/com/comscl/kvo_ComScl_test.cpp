// Signal conversion library: alive counters, checksums, signal packing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kvo_ComScl.h"

namespace {

// Drives the signal conversion library with fixed inputs and compares exact bytes and results.
// Alive counters are generated and judged against the previous value, signals are packed into a
// buffer and read back from it, and checksums are generated and then evaluated, also with a wrong
// checksum or altered data. Evaluation overwrites the received checksum with the computed one, so
// the tests set that variable again before reusing it.
TEST(ComSclAliveCounter, GenerateAndEvaluate) {
  // The counter runs from 0 to 15 and wraps; an out-of-range 200 restarts at 0.
  const std::pair<uint8, uint8> next[] = {{0, 1}, {14, 15}, {15, 0}, {200, 0}};
  for (auto [last, expected] : next) EXPECT_EQ(kvo_ComScl_GenAc_Std(last), expected) << int(last);
  // The received counter comes first and the last one second: a repeated 3 is rejected, while 0
  // after 15 counts as the successor.
  EXPECT_FALSE(kvo_ComScl_EvalAc_Std(3, 3));
  EXPECT_TRUE(kvo_ComScl_EvalAc_Std(4, 3));
  EXPECT_TRUE(kvo_ComScl_EvalAc_Std(0, 15));
}

// readBack differs from value where the field cannot hold it: 0x1A in 4 bits reads back as 0xA.
// For Intel, pos is the lowest bit of the field; for Motorola it is the highest, and the field
// runs down through the byte and on from bit 7 of the next.
struct PackCase {
  const char* name;
  bool intel;
  uint8 pos, size;
  uint32 value;
  std::vector<uint8> before, after;
  uint32 readBack;
};

TEST(ComSclPack, PackAndUnpackCases) {
  const PackCase cases[] = {
      {"Intel 16 bits at 0", true, 0, 16, 0x1234, {0, 0}, {0x34, 0x12}, 0x1234},
      {"Motorola 16 bits at 7", false, 7, 16, 0x1234, {0, 0}, {0x12, 0x34}, 0x1234},
      {"Intel nibble into 0xFF", true, 4, 4, 0xA, {0xFF}, {0xAF}, 0xA},
      {"Intel nibble, value too wide", true, 4, 4, 0x1A, {0xFF}, {0xAF}, 0xA},
      {"Intel 12 bits at 3 keeps the neighbours", true, 3, 12, 0, {0xFF, 0xFF, 0xFF}, {0x07, 0x80, 0xFF}, 0},
      {"Motorola 12 bits at 2 keeps the neighbours", false, 2, 12, 0, {0xFF, 0xFF, 0xFF}, {0xF8, 0x00, 0x7F}, 0},
      {"Motorola 6 bits at 2 ends inside byte 1", false, 2, 6, 0x2D, {0xFF, 0xFF}, {0xFD, 0xBF}, 0x2D},
      {"Motorola 12 bits at 2", false, 2, 12, 0xABC, {0, 0, 0}, {0x05, 0x5E, 0}, 0xABC},
      {"Intel 32 bits at 4", true, 4, 32, 0x89ABCDEF, {0x0C, 0, 0, 0, 0xB0}, {0xFC, 0xDE, 0xBC, 0x9A, 0xB8},
       0x89ABCDEF},
      {"Motorola 32 bits at 7", false, 7, 32, 0x01020304, {0, 0, 0, 0}, {1, 2, 3, 4}, 0x01020304},
      {"Motorola single bit at 13", false, 13, 1, 1, {0, 0}, {0, 0x20}, 1},
      {"zero bits change nothing", true, 5, 0, 0xFFFF, {0x5A}, {0x5A}, 0},
      {"more than 32 bits are refused", true, 0, 33, 0xFFFFFFFF, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0},
  };
  for (const PackCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8> buf = k.before;
    kvo_ComScl_PackSignal(buf.data(), k.value, k.pos, k.size, k.intel ? TRUE : FALSE, static_cast<uint8>(buf.size()));
    EXPECT_EQ(buf, k.after);
    // Reads the buffer just packed, so a packing error can show up here as well.
    EXPECT_EQ(kvo_ComScl_UnPackSignal(buf.data(), k.pos, k.size, k.intel ? TRUE : FALSE, 0), k.readBack);
  }
  EXPECT_EQ(Convert_MotorolaFwLsb_To_MotorolaFwMsb(7, 16), 8u);
  // From bit 2, 12 bits take 3 in byte 0, 8 in byte 1 and 1 in byte 2, so the lowest lands on bit
  // 7 of byte 2: 2 * 8 + 7 = 23.
  EXPECT_EQ(Convert_MotorolaFwLsb_To_MotorolaFwMsb(2, 12), 23u);
  EXPECT_EQ(Convert_MotorolaFwLsb_To_MotorolaFwMsb(2, 6), 13u);
  EXPECT_EQ(Convert_MotorolaFwLsb_To_MotorolaFwMsb(13, 0), 13u);
}

TEST(ComSclChecksum, J1850OverPduWithoutItsChecksumByte) {
  std::array<uint8, 10> pdu{};
  std::memcpy(pdu.data(), "123456789", 9);
  pdu[9] = 0x77;  // whatever the checksum byte holds, it is skipped
  // Bit 72 lies in byte 9 (72 / 8), so exactly the nine digits are covered.
  EXPECT_EQ(kvo_ComScl_J1850(pdu.data(), 10, 72, 0xFF), 0x4Bu);
  EXPECT_EQ(kvo_ComScl_GenChk_J1850(pdu.data(), 10, 72, 8), 0x4Bu);
  uint8 received = 0x4B;
  EXPECT_TRUE(kvo_ComScl_EvalChk_J1850(pdu.data(), 10, 72, 8, &received));
  received = 0x4C;
  EXPECT_FALSE(kvo_ComScl_EvalChk_J1850(pdu.data(), 10, 72, 8, &received));
  EXPECT_EQ(received, 0x4Bu);  // the computed value is left behind

  // Checksum in byte 0: bytes 1 to 9 are covered. Start value 0x00: register 0.
  std::array<uint8, 10> moved{};
  std::memcpy(moved.data() + 1, "123456789", 9);
  EXPECT_EQ(kvo_ComScl_J1850(moved.data(), 10, 3, 0xFF), 0x4Bu);
  const uint8 fromZero = kvo_ComScl_GenChk_J1850_Startup(moved.data(), 10, 0, 8, 0x00);
  EXPECT_NE(fromZero, 0x4Bu);
  received = fromZero;
  EXPECT_TRUE(kvo_ComScl_EvalChk_J1850_Startup(moved.data(), 10, 0, 8, &received, 0x00));
  // A null PDU evaluates to false.
  EXPECT_FALSE(kvo_ComScl_EvalChk_J1850(nullptr, 10, 0, 8, &received));
}

TEST(ComSclChecksum, Xor8GenerateAndEvaluate) {
  const uint8 bytes[] = {0x01, 0x02, 0x04, 0x80};
  EXPECT_EQ(kvo_ComScl_XOR8(bytes, 4), 0x87u);
  EXPECT_EQ(kvo_ComScl_XOR8(bytes, 0), 0x00u);

  // Checksum in byte 3 (Intel, bits 24 to 31): generation clears it first.
  std::array<uint8, 4> pdu{0x11, 0x22, 0x44, 0xEE};
  const uint8 chk = kvo_ComScl_GenChk_XOR8_Intel(pdu.data(), 4, 24, 8);
  EXPECT_EQ(pdu[3], 0x00u);
  EXPECT_EQ(chk, 0x77u);
  // Generation only clears the field and returns the checksum; storing it is left to the caller.
  pdu[3] = chk;
  uint8 received = chk;
  EXPECT_TRUE(kvo_ComScl_EvalChk_XOR8(pdu.data(), 4, 24, 8, &received));
  EXPECT_EQ(received, 0x77u);
  pdu[1] ^= 0x08u;
  received = pdu[3];
  EXPECT_FALSE(kvo_ComScl_EvalChk_XOR8(pdu.data(), 4, 24, 8, &received));
  // 0x22 became 0x2A, and 0x11 ^ 0x2A ^ 0x44 = 0x7F.
  EXPECT_EQ(received, 0x7Fu);  // the checksum over the other bytes

  // Motorola nibble checksum at bits 7..4 of byte 0: only that nibble is cleared.
  std::array<uint8, 2> m{0xF3, 0x30};
  // 0xF3 is cleared to 0x03, and 0x03 ^ 0x30 = 0x33: the result is a whole byte, not cut to the
  // 4-bit field.
  EXPECT_EQ(kvo_ComScl_GenChk_XOR8_Motorola(m.data(), 2, 7, 4), 0x33u);
  EXPECT_EQ(m[0], 0x03u);
}

}  // namespace
