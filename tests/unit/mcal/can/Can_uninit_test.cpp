// Every service of the CAN driver called before Can_Init: each reports
// CAN_E_UNINIT under its own service id, to the tracer and in the driver
// device's DET event, and changes nothing. A process of its own, so that no
// earlier test has initialised the driver.
#include <gtest/gtest.h>

#include <functional>

#include "CanFakes.h"
#include "CanTestUtil.h"
#include "Can_Implementation.h"

using namespace cantest;

TEST(CanUninit, EveryServiceReportsUnderItsOwnServiceId) {
  canfake::StartDevices();
  ASSERT_EQ(Can_DriverState, CAN_UNINIT);
  uint8_t data[8] = {};
  const Can_PduType pdu{data, 0x100, 1, 8};
  const Can_ControllerBaudrateConfigType rate{500, 0, 1, 2, 3, 1};
  struct Case {
    const char* service;
    std::function<void()> call;
    uint8_t sid;
  };
  const Case cases[] = {
      {"Can_MainFunction_Write", [] { Can_MainFunction_Write(); }, kSidMainFunctionWrite},
      {"Can_InitController", [&] { Can_InitController(0, &rate); }, kSidInitController},
      {"Can_SetControllerMode", [] { EXPECT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_NOT_OK); },
       kSidSetControllerMode},
      {"Can_DisableControllerInterrupts", [] { Can_DisableControllerInterrupts(0); },
       kSidDisableControllerInterrupts},
      {"Can_EnableControllerInterrupts", [] { Can_EnableControllerInterrupts(0); },
       kSidEnableControllerInterrupts},
      {"Can_Write", [&] { EXPECT_EQ(Can_Write(50, &pdu), CAN_NOT_OK); }, kSidWrite},
      {"Can_MainFunction_Read", [] { Can_MainFunction_Read(); }, kSidMainFunctionRead},
      {"Can_MainFunction_BusOff", [] { Can_MainFunction_BusOff(); }, kSidMainFunctionBusOff},
      {"Can_MainFunction_Wakeup", [] { Can_MainFunction_Wakeup(); }, kSidMainFunctionWakeup},
      {"CheckWakeup", [] { EXPECT_EQ(Can_CheckWakeup_helper(0), CAN_NOT_OK); }, kSidCheckWakeup},
      {"Can_MainFunction_Mode", [] { Can_MainFunction_Mode(); }, kSidMainFunctionMode},
      {"Can_ChangeBaudrate", [] { EXPECT_EQ(Can_ChangeBaudrate(0, 500), E_NOT_OK); }, kSidChangeBaudrate},
      {"Can_CheckBaudrate", [] { EXPECT_EQ(Can_CheckBaudrate(0, 500), E_NOT_OK); }, kSidCheckBaudrate},
      {"Can_SetBaudrate", [] { EXPECT_EQ(Can_SetBaudrate(0, 1), E_NOT_OK); }, kSidSetBaudrate},
  };
  const woboDevID driver = canfake::IdOf("Can");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    canfake::Clear();
    c.call();
    const auto det = canfake::Calls("Det");
    ASSERT_EQ(det.size(), 1u);
    EXPECT_EQ(det[0].a, 80u);
    EXPECT_EQ(det[0].c, c.sid);
    EXPECT_EQ(det[0].d, CAN_E_UNINIT);
    // The event names the service by its position in the word list (0 is None).
    const auto raised = canfake::RaisedOf(driver, kEvDet);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].U32(4), c.sid + 1u);
    EXPECT_EQ(raised[0].U32(8), CAN_E_UNINIT);
    EXPECT_TRUE(canfake::Calls("Rx").empty() && canfake::Calls("TxConf").empty() && canfake::Calls("Mode").empty());
  }

  // The interrupt entry runs four main functions: each reports once.
  canfake::Clear();
  Os_Entry_Can_IrqHandler();
  std::vector<uint32_t> sids;
  for (const auto& d : canfake::Calls("Det")) sids.push_back(d.c);
  EXPECT_EQ(sids, (std::vector<uint32_t>{kSidMainFunctionBusOff, kSidMainFunctionWakeup,
                                         kSidMainFunctionRead, kSidMainFunctionWrite}));
  EXPECT_EQ(Can_DriverState, CAN_UNINIT);
}
