// The CAN interface and the router together, between a recording CAN driver
// below and recording upper modules above: frames received on each
// identifier reach the upper module and handle of their routing row, the
// gateway sends them on, and transmissions from above leave with the right
// identifiers and in the buffer's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanIfTest.h"
#include "PduR_Cfg.h"

using comfake::CallsOf;
using comfake::Names;

namespace {

using Bytes = std::vector<uint8>;
constexpr Can_IdType EXT = 0x80000000u;

const char* const kUpIfRx[] = {"", "Com_RxIndication", "IpduM_RxIndication", "J1939Rm_RxIndication",
                               "LdCom_RxIndication", "kvo_SBTLwoRte_CanStack_RxIndication"};

// The interface's own fixture, with the router initialised as well and every
// controller online.
class CanIfPduRTest : public CanIfTest {
 protected:
  void SetUp() override {
    CanIfTest::SetUp();
    PduR_State = PDUR_UNINIT;
    PduR_Init(nullptr);
    AllOnline();
  }
  void TearDown() override {
    CanIfTest::TearDown();
    EXPECT_TRUE(comfake::Dets().empty());
  }
  static void Receive(Can_HwHandleType hrh, Can_IdType id, Bytes data) {
    CanIf_RxIndication(hrh, id, static_cast<uint8>(data.size()), data.data());
  }
};

// A frame on an identifier of each receive L-PDU of the router.
struct Frame {
  Can_HwHandleType hrh;
  Can_IdType id;
};
std::vector<std::pair<PduIdType, Frame>> RouterFrames() {
  std::vector<std::pair<PduIdType, Frame>> out;
  for (Can_HwHandleType h = 0; h < CANIF_CFG_NUM_HRHS; ++h) {
    const CanIf_HrhConfigType& hrh = CanIf_HrhConfig_0[h];
    auto add = [&](PduIdType rx, uint32 id) {
      const CanIf_RxPduConfigType& pdu = CanIf_RxPduConfig_0[rx];
      if (pdu.User == PDUR) out.push_back({rx, {h, id | (pdu.CanIdType == 0x22 ? EXT : 0u)}});
    };
    if (hrh.HrhInfo == CANIF_BASIC_RANGE_SFON_MULTGT) {
      for (uint32 r = 0; r < hrh.NumCanId; ++r) {
        const auto& range = CanIf_RxPduCanIdRangeConfig_0[hrh.PduIdx + r];
        add(range.PduIdx, range.LowerCanId);
      }
    } else {
      add(hrh.PduIdx, hrh.CanId);
    }
  }
  return out;
}

TEST_F(CanIfPduRTest, EveryReceivedIdentifierReachesTheTargetOfItsRoutingRow) {
  const auto frames = RouterFrames();
  ASSERT_EQ(frames.size(), 68u);  // one per router handle of the CAN interface
  const Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto& [rx, f] : frames) {
    SetUp();
    Receive(f.hrh, f.id, data);
    const PduIdType target = CanIf_RxPduConfig_0[rx].TargetRxPduId;
    const PduR_RT_LoIfRxToUp& row = PduR_GlobalPBConfig.LoIfDConf[0].LoIfRxToUp[target];
    const auto& calls = comfake::Calls();
    ASSERT_FALSE(calls.empty()) << std::hex << f.id;
    if (row.upRxIndicationID != 0) {
      EXPECT_EQ(calls.back().fn, kUpIfRx[row.upRxIndicationID]) << std::hex << f.id;
      EXPECT_EQ(calls.back().id, row.upId) << std::hex << f.id;
      EXPECT_EQ(calls.back().len, data.size() + CanIf_RxPduConfig_0[rx].MetaDataLength_u32);
    } else {
      // Gateway rows leave on another bus.
      EXPECT_TRUE(calls.back().fn == "Can_Write" || calls.back().fn == "FrIf_Transmit" ||
                  calls.back().fn == "LinIf_Transmit")
          << calls.back().fn;
    }
  }
}

TEST_F(CanIfPduRTest, IdentifiersOfTheCasesReachTheirHandles) {
  Receive(38, 0x459, Bytes(8, 0x59));  // router handle 52: Com I-PDU 32
  Receive(46, 0x5D0, Bytes(8, 0xD0));  // router handle 39: the multiplexer's PDU 1
  Receive(1, EXT | 0xEA0001, {0x00, 0xEE, 0x00});  // router handle 5: request manager 0
  EXPECT_EQ(Names(), (std::vector<std::string>{"Com_RxIndication", "IpduM_RxIndication", "J1939Rm_RxIndication"}));
  EXPECT_EQ(comfake::Calls()[0].id, 32u);
  EXPECT_EQ(comfake::Calls()[1].id, 1u);
  EXPECT_EQ(comfake::Calls()[2].id, 0u);
  EXPECT_EQ(comfake::Calls()[2].data, (Bytes{0x00, 0xEE, 0x00, 0x01, 0x00, 0xEA, 0x00}));
}

TEST_F(CanIfPduRTest, GatewayFrameLeavesUnchangedOnTheOtherController) {
  const Bytes data{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  Receive(38, 0x461, data);
  auto writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].id, 60u);  // HTH of controller 1
  EXPECT_EQ(writes[0].arg, 0x482u);
  EXPECT_EQ(writes[0].data, data);
  comfake::Reset();
  CanIf_TxConfirmation(30);
  EXPECT_TRUE(Names().empty());  // the gateway confirms to nobody
  // And back: 0x462 on controller 1 leaves as 0x481 on controller 0.
  Receive(42, 0x462, data);
  writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].arg, 0x481u);
  EXPECT_EQ(writes[0].id, 56u);
}

TEST_F(CanIfPduRTest, LinGatewaySendsFromItsFifo) {
  Receive(39, 0x630, Bytes(8, 1));
  Receive(39, 0x630, Bytes(8, 2));
  uint8 buffer[8];
  PduInfoType info{buffer, 8};
  ASSERT_EQ(PduR_LinIfTriggerTransmit(2, &info), E_OK);
  EXPECT_EQ(Bytes(buffer, buffer + info.SduLength), Bytes(8, 1));
  PduR_LinIfTxConfirmation(2);
  info.SduLength = 8;
  ASSERT_EQ(PduR_LinIfTriggerTransmit(2, &info), E_OK);
  EXPECT_EQ(Bytes(buffer, buffer + info.SduLength), Bytes(8, 2));
  PduR_LinIfTxConfirmation(2);
  EXPECT_EQ(CallsOf("LinIf_Transmit").size(), 2u);
  EXPECT_EQ(PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu.txConfPending, 0u);
}

TEST_F(CanIfPduRTest, J1939RequestLeavesWithItsMetadataIdentifier) {
  Bytes sdu{0x00, 0xEE, 0x00, 0x01, 0x00, 0xEA, 0x18};
  PduInfoType info{sdu.data(), 7};
  ASSERT_EQ(PduR_J1939RmTransmit(1, &info), E_OK);  // CAN interface PDU 65
  sdu = Bytes(8, 0x5A);
  sdu.insert(sdu.end(), {0x01, 0x00, 0xEC, 0x18});
  info = {sdu.data(), 12};
  ASSERT_EQ(CanIf_Transmit(64, &info), E_OK);  // network management's own PDU
  const auto writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].arg, 0x98EA0001u);
  EXPECT_EQ(writes[0].len, 3u);
  EXPECT_EQ(writes[1].arg, 0x98EC0001u);
  EXPECT_EQ(writes[1].len, 8u);
  comfake::Reset();
  CanIf_TxConfirmation(65);
  CanIf_TxConfirmation(64);
  EXPECT_EQ(Names(), (std::vector<std::string>{"J1939Rm_TxConfirmation", "J1939Nm_TxConfirmation"}));
  EXPECT_EQ(comfake::Calls()[0].id, 0u);
}

TEST_F(CanIfPduRTest, ComPdusOfOneHandleDrainInPduOrder) {
  Bytes data(8, 0);
  PduInfoType info{data.data(), 8};
  // Com rows 87, 76 and 74: CAN interface PDUs 19, 10 and 8 on HTH 56.
  for (PduIdType row : {87, 76, 74}) {
    data[0] = static_cast<uint8>(row);
    ASSERT_EQ(PduR_ComTransmit(row, &info), E_OK);
  }
  for (PduIdType pdu : {19, 8, 10}) CanIf_TxConfirmation(pdu);
  std::vector<uint32_t> ids;
  for (const auto& w : CallsOf("Can_Write")) ids.push_back(w.arg);
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x478, 0x441, 0x443}));
  std::vector<uint32_t> confirmed;
  for (const auto& c : CallsOf("Com_TxConfirmation")) confirmed.push_back(c.id);
  EXPECT_EQ(confirmed, (std::vector<uint32_t>{7, 63, 55}));  // router rows 55, 42 and 44
}

TEST_F(CanIfPduRTest, DiagnosticResponseFramesAreFetchedAndConfirmed) {
  comfake::SetTriggerFrame({0x02, 0x50, 0x03, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC});
  PduInfoType request{nullptr, 8};
  ASSERT_EQ(CanIf_Transmit(5, &request), E_OK);  // as the transport protocol asks
  CanIf_TxConfirmation(5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"CanTp_TriggerTransmit", "Can_Write", "CanTp_TxConfirmation"}));
  EXPECT_EQ(CallsOf("Can_Write")[0].arg, 0x7E8u);
  EXPECT_EQ(CallsOf("Can_Write")[0].data, (Bytes{0x02, 0x50, 0x03, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}));
  EXPECT_EQ(CallsOf("CanTp_TxConfirmation")[0].id, 1u);
}

}  // namespace
