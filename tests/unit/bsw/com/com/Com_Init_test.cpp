// Initialisation: buffers, init values, stopped I-PDUs, module state.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "ComTestEnv.h"
#include "Com_Prv.h"

using namespace comtest;

namespace {

using Bytes8 = std::array<uint8, 8>;

Bytes8 TxBuffer(PduIdType tx) {
  Bytes8 b;
  std::memcpy(b.data(), Com_Prv_xTxIpduCfg_acst[tx].BuffPtr, 8);
  return b;
}

TEST(ComInit, TxBuffersHoldPaddingInitValuesAndClearedUpdateBits) {
  // Dirty the buffers first: a second initialisation must rebuild them.
  std::memset(Com_Prv_xTxIpduCfg_acst[kTxA].BuffPtr, 0x00, 8);
  std::memset(Com_Prv_xTxIpduCfg_acst[kTxGrp].BuffPtr, 0x77, 8);
  Com_Init(nullptr);
  // TxA, padding 0xFF: 0xABC little-endian at bit 4, 0x123 big-endian at bit 44,
  // 0x5A at byte 6 with its update bit 56 cleared, boolean 1 at bit 57.
  EXPECT_EQ(TxBuffer(kTxA), (Bytes8{0xCF, 0xAB, 0xFF, 0xFF, 0x12, 0x3F, 0x5A, 0xFE}));
  // TxGrp, padding 0x00: the group's shadow values packed, a 2-byte array from a 32-bit init value.
  EXPECT_EQ(TxBuffer(kTxGrp), (Bytes8{0x12, 0x34, 0x56, 0x00, 0xFF, 0xEE, 0x00, 0x00}));
  EXPECT_EQ(Com_F_OldVal[0], 1u);
  EXPECT_EQ(Com_OldValTrigOnChng[0], 1u);
  EXPECT_EQ(Com_OneEveryN[0].Period, 10u);
  EXPECT_EQ(Com_OneEveryN[0].Offset, 6u);
  for (PduIdType tx = 0; tx < kNumTx; ++tx) {
    EXPECT_EQ(Com_TxIpduRam_s[tx].Com_TxFlags, 0u);
    EXPECT_EQ(Com_TxIpduRam_s[tx].Com_TransMode, (1u << 2) | COM_TXMODE_NONE);
  }
}

TEST(ComInit, RxBuffersHoldInitValuesAndAllIpdusAreStopped) {
  // Com_Init puts the group signals' init values into the array buffer and
  // leaves its bits outside every group signal as a reception left them:
  // here they are 0, as in a process that has received nothing yet.
  std::memset(Com_RxSigGrpArrayBuf_u8, 0, Com_Prv_xCfgSizes.sizeRxSigGrpArrayBuf);
  Com_Init(nullptr);
  Reset();
  uint8 u8 = 0;
  EXPECT_EQ(Com_ReceiveSignal(kSigU8, &u8), COM_SERVICE_NOT_AVAILABLE);  // stopped, value delivered
  EXPECT_EQ(u8, 0x55);
  uint32 u32 = 0;
  EXPECT_EQ(Com_ReceiveSignal(kSigU32, &u32), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(u32, 0xCAFEBABEu);
  float64 f64 = 0;
  (void)Com_ReceiveSignal(kSigF64, &f64);
  EXPECT_EQ(f64, -12345678.0);
  std::array<uint8, 6> arr{};
  (void)Com_ReceiveSignal(kSigArr6, arr.data());
  EXPECT_EQ(arr, (std::array<uint8, 6>{0xC3, 0xD4, 0xA1, 0xB2, 0xC3, 0xD4}));

  EXPECT_EQ(Com_ReceiveSignalGroup(kGrpPlain), COM_SERVICE_NOT_AVAILABLE);
  uint8 gs0 = 0;
  uint16 gs1 = 0;
  std::array<uint8, 2> gs2{};
  Com_ReceiveShadowSignal(0, &gs0);
  Com_ReceiveShadowSignal(1, &gs1);
  Com_ReceiveShadowSignal(2, gs2.data());
  EXPECT_EQ(gs0, 0x10);
  EXPECT_EQ(gs1, 0x123);
  EXPECT_EQ(gs2, (std::array<uint8, 2>{0xBE, 0xEF}));
  std::array<uint8, 3> grpArray{};
  EXPECT_EQ(Com_ReceiveSignalGroupArray(kGrpArray, grpArray.data()), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(grpArray, (std::array<uint8, 3>{0x34, 0x12, 0x05}));

  Receive(kRxA, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(detReports.empty());
}

TEST(ComInit, SecondInitStopsEverythingAndRestoresInitValues) {
  Com_Init(nullptr);
  ApplyGroups({kG0});
  Receive(kRxA, {0x99, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Read<uint8>(kSigU8), 0x99);
  Com_Init(nullptr);
  uint8 u8 = 0;
  EXPECT_EQ(Com_ReceiveSignal(kSigU8, &u8), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(u8, 0x55);
  // The stored vector was cleared: applying the same groups starts them again.
  ApplyGroups({kG0});
  EXPECT_EQ(Com_ReceiveSignal(kSigU8, &u8), E_OK);
}

TEST(ComInit, StatusConfigurationIdAndServicesBeforeInit) {
  Com_Init(nullptr);
  Com_DeInit();
  Reset();
  EXPECT_EQ(Com_GetStatus(), COM_UNINIT);
  EXPECT_EQ(Com_GetConfigurationId(), 0u);
  uint8 u8;
  uint16 len = 8;
  Com_IpduGroupVector v = {};
  PduLengthType pduLen = 0;
  const PduInfoType info = {&u8, 1};
  EXPECT_EQ(Com_ReceiveSignal(kSigU8, &u8), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveDynSignal(kSigDyn, &u8, &len), COM_SERVICE_NOT_AVAILABLE);
  EXPECT_EQ(Com_ReceiveSignalGroup(kGrpPlain), COM_SERVICE_NOT_AVAILABLE);
  Com_ReceiveShadowSignal(0, &u8);
  EXPECT_EQ(Com_ReceiveSignalGroupArray(kGrpArray, &u8), COM_SERVICE_NOT_AVAILABLE);
  Com_RxIndication(kRxA, &info);
  Com_IpduGroupControl(v, TRUE);
  Com_ReceptionDMControl(v);
  Com_MainFunctionRx();
  Com_MainFunctionTx();
  Com_MainFunctionRouteSignals();
  // Com_ReadRxIPduLength checks no initialisation: the I-PDU is simply stopped.
  EXPECT_EQ(Com_ReadRxIPduLength(kRxA, &pduLen), COM_SERVICE_NOT_AVAILABLE);
  const std::vector<DetReport> expected = {
      {50, 0, 0x08, 2}, {50, 0, 0x0B, 2}, {50, 0, 0x22, 2}, {50, 0, 0x0E, 2}, {50, 0, 0x0F, 2}, {50, 0, 0x24, 2},
      {50, 0, 0x42, 2}, {50, 0, 0x03, 2}, {50, 0, 0x06, 2}, {50, 0, 0x18, 2}, {50, 0, 0x19, 2}, {50, 0, 0x1A, 2}};
  EXPECT_EQ(detReports, expected);
  Com_Init(nullptr);
  EXPECT_EQ(Com_GetStatus(), COM_INIT);
  Reset();
  EXPECT_EQ(Com_GetConfigurationId(), 0u);
  EXPECT_TRUE(detReports.empty());
}

}  // namespace
