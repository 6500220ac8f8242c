// Every service of the transceiver drivers before their init: refused with
// the not-initialised error, no pin touched.
#include <gtest/gtest.h>

#include "OwnProcess.h"
#include "TrcvFakes.h"
#include "kvo_Trcv.h"

// Before the drivers' init, which no process can take back: in a process of
// its own.
TEST(TrcvUninit, ServicesRefuseBeforeInit) {
  if (!unittest::InOwnProcess()) return;
  fake::Reset();
  uint8 m = 0u;
  uint32 s = 0u;
  struct Case {
    const char* name;
    std::function<Std_ReturnType()> call;
    std::string det;
  };
  const std::vector<Case> cases = {
      {"kvo set mode", [] { return kvo_Trcv_SetTransceiverMode(0u, 0u); }, "(249,0,1,17)"},
      {"kvo get mode", [&] { return kvo_Trcv_GetTransceiverMode(0u, &m); }, "(249,0,2,17)"},
      {"kvo wake-up reason", [&] { return kvo_Trcv_GetTransceiverWUReason(2u, &m); }, "(249,2,3,17)"},
      {"kvo clear wake-up", [] { return kvo_Trcv_ClearTransceiverWakeup(0u); }, "(249,0,7,17)"},
      {"kvo check wake-up", [] { return kvo_Trcv_CheckWakeupByTransceiver(0u); }, "(249,0,9,17)"},
      {"kvo status", [&] { return kvo_Trcv_GetTransceiverError(0u, 0u, &s); }, "(249,0,10,17)"},
      {"FrTrcv set mode", [] { return FrTrcv_SetTransceiverMode(0u, 1u); }, "(71,0,1,16)"},
      {"FrTrcv get mode", [&] { return FrTrcv_GetTransceiverMode(0u, &m); }, "(71,0,5,16)"},
      {"LinTrcv set mode", [] { return LinTrcv_SetOpMode(0u, 0u); }, "(64,0,1,17)"},
      {"LinTrcv get mode", [&] { return LinTrcv_GetOpMode(0u, &m); }, "(64,0,2,17)"},
  };
  for (const Case& c : cases) {
    fake::det.clear();
    EXPECT_EQ(c.call(), E_NOT_OK) << c.name;
    EXPECT_EQ(fake::det, std::vector<std::string>{c.det}) << c.name;
  }
  EXPECT_TRUE(fake::writes.empty());
}

// At start-up DIO refuses the pins, which read low: the FlexRay pins show
// STANDBY, the init mode, so no chain runs, and the low wake pin is no
// wake-up because no chain has set STANDBY yet.
TEST(TrcvUninit, InitOnRefusedPinsWritesNothingAndReportsNoWakeup) {
  fake::Reset();
  FrTrcv_Init();
  EXPECT_TRUE(fake::writes.empty());
  EXPECT_TRUE(fake::wakeups.empty());
  EXPECT_TRUE(fake::det.empty());
  uint8 m = 0u;
  EXPECT_EQ(FrTrcv_GetTransceiverMode(0u, &m), E_OK);
  EXPECT_EQ(m, FRTRCV_TRCVMODE_STANDBY);
}
