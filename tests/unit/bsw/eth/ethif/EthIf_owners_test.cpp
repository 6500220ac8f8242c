// The owner paths that this ECU's table does not use, with a configuration
// of the test's own: the whole-frame type and the transmit confirmation.
#include <gtest/gtest.h>

#include <string>

#include "Eth.h"
#include "EthIf.h"
#include "EthIf_OwnersCfg.h"

namespace {
// One "service,error" entry for each Det report, in call order: service 0x11 with error 4 becomes
// "17,4". The module and instance ids are not kept.
std::vector<std::string> dets;
}

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8 sid, uint8 err) {
  dets.push_back(std::to_string(sid) + "," + std::to_string(err));
  return E_OK;
}
Std_ReturnType Eth_ControllerInit(uint8, uint8) { return E_OK; }
Std_ReturnType Eth_SetControllerMode(uint8, Eth_ModeType) { return E_OK; }
void Eth_GetPhysAddr(uint8, uint8*) {}
Std_ReturnType Eth_UpdatePhysAddrFilter(uint8, const uint8*, Eth_FilterActionType) { return E_OK; }
BufReq_ReturnType Eth_ProvideTxBuffer(uint8, uint8*, Eth_DataType**, uint16*) { return BUFREQ_E_NOT_OK; }
Std_ReturnType Eth_Transmit(uint8, uint8, Eth_FrameType, boolean, uint16, uint8*) { return E_OK; }
// The status has to be written, because the caller's variable is the only way out of this call.
void Eth_Receive(uint8, Eth_RxStatusType* s) { *s = ETH_NOT_RECEIVED; }
void Eth_TxConfirmation(uint8) {}
Std_ReturnType EthTrcv_TransceiverInit(uint8, uint8) { return E_OK; }
Std_ReturnType EthTrcv_SetTransceiverMode(uint8, EthTrcv_ModeType) { return E_OK; }
Std_ReturnType EthTrcv_GetTransceiverMode(uint8, EthTrcv_ModeType*) { return E_OK; }
Std_ReturnType EthTrcv_GetLinkState(uint8, EthTrcv_LinkStateType*) { return E_NOT_OK; }
void EthSM_TrcvModeIndication(uint8, EthTrcv_ModeType) {}
void EthSM_TrcvLinkStateChg(uint8, EthTrcv_LinkStateType) {}
}

namespace {

class EthIfOwnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both records are cleared last, so a test sees only what it caused itself. Frames are tested
    // on controllers 0 and 1, which must be active by then.
    EthIf_Init(nullptr);
    for (uint8 c = 0u; c < 2u; ++c) {
      ASSERT_EQ(EthIf_ControllerInit(c, 0u), E_OK);
      ASSERT_EQ(EthIf_SetControllerMode(c, ETH_MODE_ACTIVE), E_OK);
    }
    ownerCalls.clear();
    dets.clear();
  }
};

TEST_F(EthIfOwnersTest, WholeFrameTypeReachesItsOwnerFromTheHeaderOn) {
  uint8 frame[64] = {};
  uint8 src[6] = {};
  // The payload pointer is 14 bytes into the frame, so stepping back over the header gives the
  // start of the frame, and 46 + 14 = 60 bytes.
  EthIf_RxIndication(0u, 0x88B5u, FALSE, src, frame + 14, 46u);
  // Priority 0 and VLAN 73, then the inner type. The tag lies at the start of the payload and is
  // counted in the 50 bytes passed below.
  const uint8 tag[4] = {0x00, 73, 0x88, 0xB5};
  std::copy(tag, tag + 4, frame + 14);
  EthIf_RxIndication(0u, 0x8100u, FALSE, src, frame + 14, 50u);
  ASSERT_EQ(ownerCalls.size(), 2u);
  EXPECT_EQ(ownerCalls[0].ctrl, 0u);
  EXPECT_EQ(ownerCalls[0].data, frame);
  EXPECT_EQ(ownerCalls[0].len, 60u);
  EXPECT_EQ(ownerCalls[1].ctrl, 1u);
  EXPECT_EQ(ownerCalls[1].data, frame);  // 18 bytes before the payload behind the tag
  EXPECT_EQ(ownerCalls[1].len, 64u);  // the received length plus the 14 header bytes
  EXPECT_TRUE(dets.empty());
}

TEST_F(EthIfOwnersTest, TransmitConfirmationFindsTheControllerFromTheSentFrame) {
  uint8 frame[18] = {};
  // Goes to offset 12, behind the two 6-byte addresses: tag type 0x8100, VLAN 73, inner type
  // 0x0806. Header and tag together fill exactly the 18 bytes passed.
  const uint8 header[6] = {0x81, 0x00, 0x00, 73, 0x08, 0x06};
  std::copy(header, header + 6, frame + 12);
  EthIf_TxConfirmation(0u, 2u, frame, 18u);
  // Byte 15 is the low byte of the VLAN id, so only the VLAN changes.
  frame[15] = 5;  // a VLAN without a controller
  EthIf_TxConfirmation(0u, 2u, frame, 18u);
  EthIf_TxConfirmation(0u, 2u, frame, 15u);  // too short for header and tag: not read
  EthIf_TxConfirmation(0u, 2u, nullptr, 18u);
  frame[12] = 0x88;  // untagged, an owner without a confirmation callback
  frame[13] = 0xB5;
  EthIf_TxConfirmation(0u, 4u, frame, 60u);
  // Only the first of the five calls may reach an owner. The size is asserted because the lines
  // below index the entry.
  ASSERT_EQ(ownerCalls.size(), 1u);
  EXPECT_EQ(std::string(ownerCalls[0].what), "conf");
  EXPECT_EQ(ownerCalls[0].ctrl, 1u);
  EXPECT_EQ(ownerCalls[0].typeOrBuf, 2u);
  EXPECT_EQ(dets, (std::vector<std::string>{"17,1", "17,4"}));
}

}  // namespace
