// Fixture of the CAN interface tests: fresh module state before each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "CanIf_Prv.h"
#include "ComFakes.h"

class CanIfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comfake::Reset();
    CanIf_Init_Flag = FALSE;
    for (auto& b : CanIf_TxBufferAllocated_0) b = FALSE;
    for (auto& b : CanIf_HTHBusyStatusFlag_a_b_0) b = FALSE;
    CanIf_Init(&CanIfInitCfg_0);
  }
  void TearDown() override { EXPECT_EQ(comfake::LockDepth(), 0); }

  // Starts the controller and sets its channel online; forgets the calls.
  static void Online(uint8 controller, CanIf_PduSetModeType mode = CANIF_SET_ONLINE) {
    ASSERT_EQ(CanIf_SetControllerMode(controller, CANIF_CS_STARTED), E_OK);
    ASSERT_EQ(CanIf_SetPduMode(controller, mode), E_OK);
    comfake::Reset();
  }
  static void AllOnline() {
    for (uint8 c = 0; c < 3; ++c) Online(c);
  }
  static Std_ReturnType Send(PduIdType id, std::vector<uint8> data) {
    static uint8 none = 0;  // an empty SDU still has a data pointer
    PduInfoType info{data.empty() ? &none : data.data(), static_cast<PduLengthType>(data.size())};
    return CanIf_Transmit(id, &info);
  }
  static std::vector<comfake::Det> CanIfDets(uint8 api, uint8 error) {
    return {{CANIF_MODULE_ID, CANIF_INSTANCE_ID, api, error}};
  }
};
