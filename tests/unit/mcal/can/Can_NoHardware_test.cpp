// A driver whose controllers get no hardware (here: the virtual controllers'
// worker cannot be started, so no controller is present). Such controllers
// stay unusable: every service answers as before initialisation, nothing
// waits for a transition that cannot complete.
#include <gtest/gtest.h>

#include "CanFakes.h"
#include "CanTestUtil.h"
#include "Can_Implementation.h"
#include "Can_Virtual.h"

using namespace cantest;

TEST(CanWithoutHardware, ControllersStayUnusableAndAnswerUninitialised) {
  canfake::StartDevices();
  canfake::SetSpawnMode(2);
  Can_Init(nullptr);
  ASSERT_EQ(Can_DriverState, CAN_READY);
  EXPECT_FALSE(Can_Virtual.IsInitialised());
  ASSERT_FALSE(canfake::Errors().empty());
  EXPECT_NE(canfake::Errors()[0].find("VirtualCan"), std::string::npos);

  std::vector<uint8_t> out;
  ASSERT_EQ(canfake::Poll(canfake::IdOf(kControllerDevices[0]), kEvState, out), 0);
  EXPECT_EQ(out[0], 0u);  // Uninit
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data() + 4), "?");

  canfake::Clear();
  uint8_t data[8] = {};
  Can_PduType pdu{data, 0x10, 1, 8};
  EXPECT_EQ(Can_Write(50, &pdu), CAN_NOT_OK);
  EXPECT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_NOT_OK);
  EXPECT_EQ(Can_ChangeBaudrate(1, 500), E_NOT_OK);
  EXPECT_EQ(Can_CheckWakeup_helper(2), CAN_NOT_OK);
  Can_DisableControllerInterrupts(0);
  const auto det = canfake::Calls("Det");
  ASSERT_EQ(det.size(), 5u);
  for (auto& d : det) EXPECT_EQ(d.d, CAN_E_UNINIT);

  EXPECT_EQ(Can_Force_Busoff(0), E_NOT_OK);
  EXPECT_EQ(Can_Force_Wakeup(0), E_NOT_OK);
  EXPECT_EQ(Act(kControllerDevices[0], kForceBusOff, Payload()), 0);
  EXPECT_EQ(Act(kControllerDevices[0], kInjectState, Payload().U32(CAN_T_START)), 0);
  EXPECT_EQ(ReceiveCanFrame(kControllerDevices[0], 0x7E1, 1), 3);  // no such controller
  // The mailboxes exist: a frame injected into one is still delivered.
  EXPECT_EQ(Act(kControllerDevices[0], kInjectRx, Payload().U32(40).U32(0x7E1).U32(1).Data({3})), 0);
  canfake::Clear();
  Can_MainFunction_Mode();
  Can_MainFunction_BusOff();
  Can_MainFunction_Write();
  Can_MainFunction_Read();
  ASSERT_EQ(canfake::Calls("Rx").size(), 1u);
  EXPECT_TRUE(canfake::Calls("Det").empty());
}
