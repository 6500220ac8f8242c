// Reception: immediate and deferred processing, update bits, data-invalid
// handling, length checks, signal groups and notifications.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "ComTestEnv.h"
#include "Com_Prv.h"

using namespace comtest;

namespace {

using Names = std::vector<std::string>;

// RxA: 0x9A at byte 0, -300 (12 bits, little-endian) at bit 8, 0x5A7 (12 bits,
// big-endian) at bit 36, boolean 1 at bit 32, update bit 34 set, 0x42, 0x20, 0x30.
const std::vector<uint8> kFrameA = {0x9A, 0xD4, 0x0E, 0x5A, 0x75, 0x42, 0x20, 0x30};

// Checks the whole immediate path: Receive alone, with no main function call, must leave the
// unpacked values readable and the callbacks recorded.
TEST_F(ComTest, ImmediateReceptionUnpacksAndNotifiesOutsideTheLocks) {
  Receive(kRxA, kFrameA);
  EXPECT_EQ(Read<uint8>(kSigU8), 0x9A);
  // Bytes 1 and 2 are 0xD4 and 0x0E, so the 12 bits read 0xED4 = 3796. Bit 11 is set, and sign
  // extension gives 3796 - 4096 = -300.
  EXPECT_EQ(Read<sint16>(kSigS12), -300);
  // Byte 3 (0x5A) holds the upper eight bits and the high nibble of byte 4 (0x75) the lower four.
  // The low nibble, 0x5, carries the boolean and the update bit.
  EXPECT_EQ(Read<uint16>(kSigBe12), 0x5A7);
  EXPECT_EQ(Read<uint8>(kSigBool), 1);
  EXPECT_EQ(Read<uint8>(kSigUb), 0x42);
  EXPECT_EQ(Read<uint8>(kSigReplace), 0x20);
  EXPECT_EQ(Read<uint8>(kSigNotify), 0x30);
  // Callout, I-PDU notification, then the updated signals' notifications in signal order.
  EXPECT_EQ(CallNames(), (Names{"CO_RxA", "RN_RxA", "N_SigU8", "N_SigUb", "N_SigReplace", "N_SigNotify"}));
  EXPECT_EQ(calloutSeen, kFrameA);
  for (const Call& c : calls) EXPECT_EQ(c.lockDepth, 0) << c.name;
  // Proves that a lock was taken at some point. Without it, the zero depths above would also pass
  // if nothing were ever locked.
  EXPECT_GE(maxLockDepth, 1);
  PduLengthType length = 0;
  EXPECT_EQ(Com_ReadRxIPduLength(kRxA, &length), E_OK);
  EXPECT_EQ(length, 8);
  EXPECT_TRUE(detReports.empty());
}

TEST_F(ComTest, ClearUpdateBitKeepsTheOldValueWithoutNotification) {
  Receive(kRxA, kFrameA);
  // Drops the calls of the first reception, so the counts below belong to the second frame alone.
  calls.clear();
  std::vector<uint8> frame = kFrameA;
  // Bit 34 is bit 2 of byte 4, so 0x75 becomes 0x71 and the neighbouring fields stay as they were.
  // The changed payload in byte 5 makes a wrongly accepted value visible.
  frame[4] &= static_cast<uint8>(~0x04u);  // update bit 34 clear
  frame[5] = 0x43;
  frame[0] = 0x9B;
  Receive(kRxA, frame);
  EXPECT_EQ(Read<uint8>(kSigUb), 0x42);
  EXPECT_EQ(Read<uint8>(kSigU8), 0x9B);
  EXPECT_EQ(CountOf("N_SigUb"), 0);
  EXPECT_EQ(CountOf("N_SigU8"), 1);
}

TEST_F(ComTest, DataInvalidValuesAreReplacedOrNotified) {
  // A valid frame comes first so that kSigNotify holds 0x30. The later check can then tell a kept
  // value from a newly written one.
  Receive(kRxA, kFrameA);
  calls.clear();
  std::vector<uint8> frame = kFrameA;
  frame[6] = 0xFF;  // invalid, replaced by the init value 0x11
  frame[7] = 0xFE;  // invalid, notified
  Receive(kRxA, frame);
  EXPECT_EQ(Read<uint8>(kSigReplace), 0x11);
  EXPECT_EQ(Read<uint8>(kSigNotify), 0x30);
  EXPECT_EQ(CountOf("N_SigReplace"), 1);
  EXPECT_EQ(CountOf("Inv_SigNotify"), 1);
  EXPECT_EQ(CountOf("N_SigNotify"), 0);
  EXPECT_EQ(calls[1].lockDepth, 0);
}

TEST_F(ComTest, CalloutReturningFalseDiscardsTheIpdu) {
  calloutResult = FALSE;
  Receive(kRxA, kFrameA);
  EXPECT_EQ(CallNames(), (Names{"CO_RxA"}));
  // The discard happens before unpacking: the signal still has the value it held before the frame,
  // and no I-PDU or signal notification follows the callout.
  EXPECT_EQ(Read<uint8>(kSigU8), 0x55);
}

TEST_F(ComTest, ShortFramesLeaveSignalsBeyondTheirLengthUntouched) {
  Receive(kRxA, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});  // bytes 6 and 7 missing
  // Byte 4 is 0x05, which has the update bit 0x04 set, and byte 5 lies inside the six received
  // bytes, so this signal is still updated.
  EXPECT_EQ(Read<uint8>(kSigUb), 0x06);
  EXPECT_EQ(Read<uint8>(kSigReplace), 0x11);  // still its init value
  EXPECT_EQ(CountOf("N_SigReplace"), 0);
  EXPECT_EQ(CountOf("N_SigNotify"), 0);
  // A longer frame is processed, its stored length cut to the I-PDU size.
  std::vector<uint8> longFrame = kFrameA;
  longFrame.resize(12, 0xEE);
  Receive(kRxA, longFrame);
  PduLengthType length = 0;
  EXPECT_EQ(Com_ReadRxIPduLength(kRxA, &length), E_OK);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(Read<uint8>(kSigNotify), 0x30);
}

// Builds the 24-byte layout of kRxDef: bytes 0 to 3, 4 and 5, 6 to 9, 10 to 17, and 18 to 23. The
// memcpy calls use the host's byte order, so the numbers read back correctly only where that
// matches the order configured for the signals.
std::vector<uint8> DeferredFrame(uint32 u32, uint16 be12, float32 f32, float64 f64, std::array<uint8, 6> arr) {
  std::vector<uint8> f(24, 0);
  std::memcpy(&f[0], &u32, 4);
  // Big-endian 12 bits, left-aligned in two bytes: 0x801 becomes 0x80 and 0x10.
  f[4] = static_cast<uint8>(be12 >> 4);
  f[5] = static_cast<uint8>((be12 & 0x0Fu) << 4);
  std::memcpy(&f[6], &f32, 4);
  std::memcpy(&f[10], &f64, 8);
  std::memcpy(&f[18], arr.data(), 6);
  return f;
}

TEST_F(ComTest, DeferredIpduIsProcessedOnceInTheNextMainFunctionWithTheLastData) {
  Receive(kRxDef, DeferredFrame(1, 0x111, 1.5f, 2.5, {1, 2, 3, 4, 5, 6}));
  Receive(kRxDef, DeferredFrame(0x89ABCDEFu, 0x801, -0.25f, 1e300, {9, 8, 7, 6, 5, 4}));
  // Up to the main function, neither reception may notify or change a signal. The second frame
  // replaces the first, whose values must never show up.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Read<uint32>(kSigU32), 0xCAFEBABEu);
  Com_MainFunctionRx();
  EXPECT_EQ(CallNames(), (Names{"N_SigU32", "N_SigArr6"}));
  EXPECT_EQ(Read<uint32>(kSigU32), 0x89ABCDEFu);
  // 0x801 is 2049 with the sign bit 11 set, so it reads as 2049 - 4096 = -2047.
  EXPECT_EQ(Read<sint16>(kSigBeS12), -2047);
  EXPECT_EQ(Read<float32>(kSigF32), -0.25f);
  EXPECT_EQ(Read<float64>(kSigF64), 1e300);
  std::array<uint8, 6> arr{};
  EXPECT_EQ(Com_ReceiveSignal(kSigArr6, arr.data()), E_OK);
  EXPECT_EQ(arr, (std::array<uint8, 6>{9, 8, 7, 6, 5, 4}));
  calls.clear();
  // Nothing is pending any more, so the data must not be processed again. One further call is also
  // too few for the I-PDU's timeout of 3 to add a deadline notification.
  Com_MainFunctionRx();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ComTest, DeferredLengthIsCutToTheIpduSize) {
  PduLengthType length = 0;
  Receive(kRxDef, std::vector<uint8>(8, 0x11));
  EXPECT_EQ(Com_ReadRxIPduLength(kRxDef, &length), E_OK);
  EXPECT_EQ(length, 8);
  Com_MainFunctionRx();
  EXPECT_EQ(Read<uint32>(kSigU32), 0x11111111u);
  EXPECT_EQ(Read<uint16>(kSigBeS12), 0x111);  // bytes 4 and 5 were received
  EXPECT_EQ(Read<float32>(kSigF32), 0.0f);    // bytes 6 to 9 were not
  Receive(kRxDef, std::vector<uint8>(30, 0x22));
  EXPECT_EQ(Com_ReadRxIPduLength(kRxDef, &length), E_OK);
  EXPECT_EQ(length, 24);
}

TEST_F(ComTest, StoppingAnIpduDropsItsPendingDeferredData) {
  Receive(kRxDef, std::vector<uint8>(24, 0x33));
  // Both groups have to be left out, because the I-PDU keeps running while either of them still
  // counts it.
  ApplyGroups({kG2, kG3});  // Rx Def's groups 0 and 1 stop
  // The restart matters: on a stopped I-PDU, silence would not show that the pending data itself
  // was dropped.
  ApplyGroups({kG0, kG1, kG2, kG3});
  Com_MainFunctionRx();
  EXPECT_EQ(CountOf("N_SigU32"), 0);
  EXPECT_EQ(Read<uint32>(kSigU32), 0xCAFEBABEu);
}

TEST_F(ComTest, DynamicSignalIsClampedToItsMaximumSize) {
  // The I-PDU is 12 bytes; the dynamic signal starts at byte 2 and holds at most 6.
  std::vector<uint8> frame = {0x5E, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Remembers a value outside the signal that must survive the reception. The frame carries ten
  // bytes from byte 2 on, four more than the signal may hold.
  const uint8 beyond = Com_SigType_u8[0];
  Receive(kRxDyn, frame);
  std::array<uint8, 12> out{};
  // The length works both ways: it passes in the room in the buffer and comes back as the received
  // length, here 12 in and 6 out.
  uint16 length = static_cast<uint16>(out.size());
  EXPECT_EQ(Com_ReceiveDynSignal(kSigDyn, out.data(), &length), E_OK);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(out, (std::array<uint8, 12>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Com_SigType_u8[0], beyond);
  EXPECT_EQ(Read<uint8>(kSigDynHead), 0x5E);
  EXPECT_EQ(CountOf("N_SigDyn"), 1);

  // A shorter frame gives a shorter signal; too little room is refused.
  Receive(kRxDyn, {0x5F, 0, 0xA, 0xB, 0xC});
  // The five-byte frame leaves 5 - 2 = 3 bytes for the signal, so room for 2 is refused with the
  // length unchanged, and room for exactly 3 is enough.
  length = 2;
  EXPECT_EQ(Com_ReceiveDynSignal(kSigDyn, out.data(), &length), E_NOT_OK);
  EXPECT_EQ(length, 2);
  length = 3;
  EXPECT_EQ(Com_ReceiveDynSignal(kSigDyn, out.data(), &length), E_OK);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(out[2], 0xC);
}

TEST_F(ComTest, SignedFieldsAreSignExtended) {
  // -1 in 5 bits at bit 8; -123456789 big-endian in bytes 4 to 7.
  const uint32 v = static_cast<uint32>(-123456789);
  // Byte 1 is 0x1F, five one bits, which is -1 once extended. The shifts put the most significant
  // byte first whatever the host's byte order.
  Receive(kRxGw, {0x01, 0x1F, 0, 0, static_cast<uint8>(v >> 24), static_cast<uint8>(v >> 16),
                  static_cast<uint8>(v >> 8), static_cast<uint8>(v)});
  EXPECT_EQ(Read<sint8>(kSigS5), -1);
  EXPECT_EQ(Read<sint32>(kSigS32Be), -123456789);
}

// Builds a frame for both groups of kRxGrp. Bit 63 is the update bit of kGrpPlain and bit 62 that
// of kGrpArray; they share byte 7 with the fixed bits 0x09.
std::vector<uint8> GroupFrame(uint8 gs0, uint16 gs1, uint8 b3, uint8 b4, bool ub63, bool ub62) {
  std::vector<uint8> f(8, 0);
  f[0] = gs0;
  f[1] = static_cast<uint8>(gs1 >> 4);  // 12 bits big-endian ending at bit 20
  f[2] = static_cast<uint8>((gs1 & 0x0Fu) << 4);
  f[3] = b3;
  f[4] = b4;
  f[5] = 0x78;
  f[6] = 0x56;
  f[7] = static_cast<uint8>(0x09u | (ub63 ? 0x80u : 0u) | (ub62 ? 0x40u : 0u));
  return f;
}

TEST_F(ComTest, SignalGroupsAreTakenOverWholeAndReadThroughTheShadow) {
  Receive(kRxGrp, GroupFrame(0x42, 0xF00, 0xAA, 0xBB, true, true));
  EXPECT_EQ(CallNames(), (Names{"N_GrpPlain", "N_GrpArray"}));
  // Must come before the shadow reads, which deliver what this call took over from the group.
  EXPECT_EQ(Com_ReceiveSignalGroup(kGrpPlain), E_OK);
  uint8 gs0 = 0;
  sint16 gs1 = 0;
  std::array<uint8, 2> gs2{};
  Com_ReceiveShadowSignal(0, &gs0);
  Com_ReceiveShadowSignal(1, &gs1);
  Com_ReceiveShadowSignal(2, gs2.data());
  EXPECT_EQ(gs0, 0x42);
  // 0xF00 is 3840 in 12 bits with the sign bit set, hence 3840 - 4096 = -256.
  EXPECT_EQ(gs1, -256);
  EXPECT_EQ(gs2, (std::array<uint8, 2>{0xAA, 0xBB}));
  std::array<uint8, 3> arr{};
  EXPECT_EQ(Com_ReceiveSignalGroupArray(kGrpArray, arr.data()), E_OK);
  // The array is the raw bytes 5 to 7, update bits included: 0x09 with 0x80 and 0x40 gives 0xC9.
  EXPECT_EQ(arr, (std::array<uint8, 3>{0x78, 0x56, 0xC9}));
  // A group without array access has no array to read.
  EXPECT_EQ(Com_ReceiveSignalGroupArray(kGrpPlain, arr.data()), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_TRUE(detReports.empty());
}

TEST_F(ComTest, SignalGroupUpdateBitsLengthAndInvalidValues) {
  Receive(kRxGrp, GroupFrame(0x42, 0x100, 1, 2, true, true));
  calls.clear();
  struct Case {
    const char* what;
    std::vector<uint8> frame;
    Names expected;
    uint8 gs0;
  };
  // The rows build on each other, so their order matters: gs0 stays 0x42 until the third row
  // stores 0x45, which the fourth must keep. In the third row the group's own bytes 0 to 4 are all
  // present and only byte 7 with the update bit is missing, which counts as updated.
  const Case cases[] = {
      {"update bit clear", GroupFrame(0x43, 0x100, 1, 2, false, false), {}, 0x42},
      {"shorter than the group", {0x44, 0x10, 0x00, 0x01}, {}, 0x42},
      {"update bit beyond the frame", {0x45, 0x10, 0x00, 0x01, 0x02, 0x00}, {"N_GrpPlain"}, 0x45},
      {"invalid value notified", GroupFrame(0xFF, 0x100, 1, 2, true, false), {"Inv_GrpPlain"}, 0x45},
  };
  for (const Case& c : cases) {
    calls.clear();
    Receive(kRxGrp, c.frame);
    // Comparing the full list also shows that kGrpArray stays silent: its update bit is clear or
    // the frame ends before byte 7.
    EXPECT_EQ(CallNames(), c.expected) << c.what;
    (void)Com_ReceiveSignalGroup(kGrpPlain);
    uint8 gs0 = 0;
    Com_ReceiveShadowSignal(0, &gs0);
    EXPECT_EQ(gs0, c.gs0) << c.what;
  }
}

TEST_F(ComTest, GatewaySourcesAreMarkedAndQueuedOnce) {
  Receive(kRxGw, {0x0F, 0, 0, 0, 0, 0, 0, 0});
  Receive(kRxGw, {0x10, 0, 0, 0, 0, 0, 0, 0});
  // Flag 0x02 marks the signal and 0x08 its I-PDU as waiting for the gateway. Both stay set
  // because no routing runs in this test, while value and notification are handled at each
  // reception.
  EXPECT_NE(Com_RxSignalFlag[kSigGw] & 0x02u, 0u);
  EXPECT_NE(Com_RxIpduRam_s[kRxGw].RxFlags & 0x08u, 0u);
  EXPECT_EQ(Read<uint8>(kSigGw), 0x10);
  EXPECT_EQ(CountOf("N_SigGw"), 2);
}

TEST_F(ComTest, StoppedIpduIgnoresIndicationsAndStillDeliversValues) {
  Receive(kRxNoGroup, {0x77, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(detReports.empty());
  // The preset 0xEE shows that the read writes the stored value 0x00 even though it answers
  // COM_SERVICE_NOT_AVAILABLE.
  uint8 v = 0xEE;
  EXPECT_EQ(Com_ReceiveSignal(kSigNoGroup, &v), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(v, 0x00);
}

TEST_F(ComTest, WrongArgumentsAreReported) {
  uint8 byte = 0;
  uint16 len = 4;
  PduLengthType pduLen = 0;
  // A valid structure with a null data pointer, to show that the pointer inside is checked as well
  // as the one to the structure.
  const PduInfoType noData = {nullptr, 8};
  Com_RxIndication(kNumRx, nullptr);
  Com_RxIndication(kRxA, nullptr);
  Com_RxIndication(kRxA, &noData);
  EXPECT_EQ(Com_ReceiveSignal(kNumRxSig, &byte), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveSignal(kSigU8, nullptr), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveDynSignal(kSigDyn, nullptr, &len), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveSignalGroup(2), COM_SERVICE_NOT_AVAILABLE);
  Com_ReceiveShadowSignal(5, &byte);
  EXPECT_EQ(Com_ReceiveSignalGroupArray(kGrpArray, nullptr), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReadRxIPduLength(kNumRx, &pduLen), COM_SERVICE_NOT_AVAILABLE);
  // The id is checked before the pointers; every pointer counts.
  EXPECT_EQ(Com_ReceiveSignal(kNumRxSig, nullptr), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveDynSignal(kNumRxSig, &byte, &len), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveDynSignal(kSigDyn, &byte, nullptr), COM_SERVICE_NOT_AVAILABLE);
  Com_ReceiveShadowSignal(0, nullptr);
  EXPECT_EQ(Com_ReceiveSignalGroupArray(2, &byte), COM_SERVICE_NOT_AVAILABLE);
  // One row per call, in call order. The third number identifies the service and the last the
  // error: 1 for a bad id, 3 for a null pointer. The tenth row comes from Com_ReadRxIPduLength,
  // which reports under the same 0x0B as Com_ReceiveSignal.
  const std::vector<DetReport> expected = {{50, 0, 0x42, 1}, {50, 0, 0x42, 3}, {50, 0, 0x42, 3},
                                           {50, 0, 0x0B, 1}, {50, 0, 0x0B, 3}, {50, 0, 0x22, 3},
                                           {50, 0, 0x0E, 1}, {50, 0, 0x0F, 1}, {50, 0, 0x24, 3},
                                           {50, 0, 0x0B, 1}, {50, 0, 0x0B, 1}, {50, 0, 0x22, 1},
                                           {50, 0, 0x22, 3}, {50, 0, 0x0F, 3}, {50, 0, 0x24, 1}};
  EXPECT_EQ(detReports, expected);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
