// The LIN driver: initialisation configures "VirtualLin0" once; every frame,
// sleep and wake-up service answers its fixed result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Det.h"
#include "Lin_Hw.h"

namespace {
std::vector<std::string> det;
}

extern "C" Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 a, uint8 e) {
  det.push_back(std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(a) + "," + std::to_string(e));
  return E_OK;
}

namespace {

// One process, one driver: the steps build on each other.
TEST(Lin, InitConfiguresVirtualLin0OnceAndRefusesOtherPointers) {
  const Lin_ConfigType other = Lin_ConfigData;
  Lin_Init(&other);
  EXPECT_EQ(det, (std::vector<std::string>{"82,0,0,3"}));
  EXPECT_EQ(Lin_ChannelHwAt(0), nullptr) << "a refused pointer sets nothing up";

  det.clear();
  Lin_Init(nullptr);
  EXPECT_TRUE(det.empty());
  ASSERT_NE(Lin_ChannelHwAt(0), nullptr);
  EXPECT_STREQ(Lin_ChannelHwAt(0)->Name(), "VirtualLin0");
  const Lin_Virtual_Driver::Controller* c = Lin_Virtual.Get(0);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->m_CtrlName, "VirtualLin0");
  EXPECT_EQ(c->m_CtrlState, LIN_INIT);
  ASSERT_NE(c->m_ConfigPtr, nullptr);
  EXPECT_EQ(c->m_ConfigPtr->BaudRate, 19200);
  EXPECT_EQ(Lin_ChannelHwAt(0)->HasWokenUp(), TRUE);

  // The configuration's own address is accepted, but the controller is
  // configured already.
  Lin_Init(&Lin_ConfigData);
  EXPECT_EQ(det, (std::vector<std::string>{"82,0,0,4"}));
}

TEST(Lin, ServicesAnswerFixedResults) {
  uint8 sdu[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Lin_PduType pdu = {sdu, LIN_ENHANCED_CS, LIN_MASTER_RESPONSE, 0x42u, 8u};
  for (uint8 ch : {uint8{0}, uint8{7}, uint8{255}}) {
    EXPECT_EQ(Lin_SendFrame(ch, &pdu), E_OK);
    EXPECT_EQ(Lin_SendFrame(ch, nullptr), E_OK);
    EXPECT_EQ(Lin_GoToSleep(ch), E_OK);
    EXPECT_EQ(Lin_GoToSleepInternal(ch), E_OK);
    EXPECT_EQ(Lin_Wakeup(ch), E_OK);
    EXPECT_EQ(Lin_CheckWakeup(ch), E_OK);
    uint8* p = sdu;
    EXPECT_EQ(Lin_GetStatus(ch, &p), LIN_NOT_OK);
    EXPECT_EQ(p, sdu) << "the SDU pointer is not written";
  }
  EXPECT_EQ(Lin_Get_Controller_Index(0u), 0u);
  EXPECT_EQ(Lin_Get_Controller_Index(1u), 0xFFFFu);
}

}  // namespace
