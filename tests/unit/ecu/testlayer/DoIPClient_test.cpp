// The DoIP test client against recording fakes of its RTE services, and the
// DoIP test component: the routing-activation callbacks on the OEM byte and
// the D019 readers with their condition checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DoIP.h"
#include "Rte_ClientServer.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "Rte_Types.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"
#include "vecu_ResetCarry.h"

extern "C" {
extern uint8 Rte_Irv_kvo_SBTLwiRte_DoIP_Client_EIRV_DoIP_Client_Status;
Std_ReturnType RE_CBGetGID(uint8* GroupId);
Std_ReturnType RE_CBGetPowerMode(DoIP_PowerStateType* PowerStateReady);
Std_ReturnType RE_CBTriggerGIDSynchronization(void);
}

namespace {

// Filled in call order by the mode-switch and mode-request fakes. The response writer only counts,
// so the expected call lists hold nothing about responses.
std::vector<std::string> g_calls;
Std_ReturnType g_switchResult = E_OK;
Std_ReturnType g_writeResult = E_OK;
uint8 g_response[SBTLWIRTE_POCKET_SIZE];
int g_responses = 0;

}  // namespace

extern "C" {
// The call is recorded before the result is returned, so a refused switch still shows up: the row
// "1 refused by the RTE" expects both the error flag and "line=1".
Std_ReturnType Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus(
    uint8 nextMode) {
  g_calls.push_back("line=" + std::to_string(nextMode));
  return g_switchResult;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_DoIP_Client_PP_Eth_Client_BswM_DoIP_Eth_CommunicationAllowed_AllowCommunication(
    uint8 data) {
  g_calls.push_back("allow=" + std::to_string(data));
  return g_writeResult;
}
// The bytes are copied during the call, so Run can compare them after the runnable has returned
// without holding its pointer.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_DoIP_Client_PP_DoIP_Client_Resp_User_Resp(const uint8* data) {
  std::memcpy(g_response, data, sizeof g_response);
  ++g_responses;
  return E_OK;
}
void kvo_SBTLwiRte_ClearBuffer(uint8* b, uint8 n) { std::memset(b, 0, n); }
}  // extern "C"

namespace {

constexpr uint8 kValue = 0xA5u;  // the value written in docs/config-notes.md

class DoIPClientTest : public ::testing::Test {
 protected:
  // gtest runs this before each case, and SubCommands calls it again for each table row. It does
  // not touch the activation line kept by Vecu_ResetCarry, so that state outlives a reset of the
  // fakes.
  void SetUp() override {
    g_calls.clear();
    g_switchResult = E_OK;
    g_writeResult = E_OK;
    g_responses = 0;
    // With this fill, a zero found in the response must have been written by the client and cannot
    // be left over from the fixture.
    std::memset(g_response, 0xEE, sizeof g_response);
  }
  // The error flag of the response; the rest must be zero.
  uint8 Run(std::vector<uint8> pocket) {
    pocket.resize(SBTLWIRTE_POCKET_SIZE, 0xCCu);  // bytes the client must not read
    // The preset is neither 0 nor 1, so the comparison with the response flag below fails if the
    // client does not store its status.
    Rte_Irv_kvo_SBTLwiRte_DoIP_Client_EIRV_DoIP_Client_Status = 0x77u;
    RE_kvo_SBTLwiRte_DoIP_Client_support(pocket.data());
    // Run does not reset the counter itself. A caller must zero it first, through SetUp or by
    // hand, or a second run would count 2 here.
    EXPECT_EQ(g_responses, 1);
    for (uint8 i = 1u; i < SBTLWIRTE_POCKET_SIZE; ++i) EXPECT_EQ(g_response[i], 0u) << int(i);
    EXPECT_EQ(Rte_Irv_kvo_SBTLwiRte_DoIP_Client_EIRV_DoIP_Client_Status, g_response[0]);
    return g_response[0];
  }
};

TEST_F(DoIPClientTest, SubCommands) {
  struct Case {
    const char* what;
    std::vector<uint8> pocket;
    Std_ReturnType switchResult;
    Std_ReturnType writeResult;
    uint8 error;
    std::vector<std::string> calls;
  };
  // The order of the first three rows matters. The second leaves the line off, and only then is a
  // refused switch-on an error; with the line still on, the same refusal would answer 0.
  const std::vector<Case> cases = {
      {"1 switches the line on", {1, 1}, E_OK, E_OK, 0u, {"line=1"}},
      {"1 switches it off", {1, 0}, E_OK, E_OK, 0u, {"line=0"}},
      {"1 refused by the RTE", {1, 1}, RTE_E_LIMIT, E_OK, 1u, {"line=1"}},
      {"2 for channel 16", {2, 16, 1}, E_OK, E_OK, 0u, {"allow=1"}},
      {"2 succeeds whatever the write answers", {2, 16, 0}, E_OK, E_NOT_OK, 0u, {"allow=0"}},
      {"2 for another channel", {2, 15, 1}, E_OK, E_OK, 1u, {}},
      {"0 is not served", {0, 1}, E_OK, E_OK, 1u, {}},
      {"3 is not served", {3, 16, 1}, E_OK, E_OK, 1u, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_switchResult = c.switchResult;
    g_writeResult = c.writeResult;
    EXPECT_EQ(Run(c.pocket), c.error);
    EXPECT_EQ(g_calls, c.calls);
  }
}

// The line a tool switched is what an ECU reset carries: on until a tool
// switches it off. A switch-on while the tool's line is on (the carried
// switch's remake perhaps still under way, the mode port busy) succeeds.
TEST_F(DoIPClientTest, TheToolsSwitchIsWhatAResetCarries) {
  // Zeroes just the response counter. The steps of this test build on each other, so the switch
  // result set between them has to stay as it is.
  const auto run = [this](std::vector<uint8> pocket) {
    g_responses = 0;
    return Run(std::move(pocket));
  };
  // What the next image finds in its environment.
  const auto carried = [] {
    // The export has to come before the lookup, as it brings the environment up to date with the
    // line's state. An unset variable reads as "none".
    Vecu_ResetCarry_Export();
    const char* value = std::getenv("VECU_RESET_CARRY");
    return value == nullptr ? std::string("none") : std::string(value);
  };
  // Sets a known start, because the line's state is shared by the whole process and SetUp leaves
  // it alone.
  Vecu_ResetCarry_SetDoIPActivationLine(0u);
  EXPECT_EQ(carried(), "none");
  EXPECT_EQ(run({1, 1}), 0u);
  EXPECT_EQ(Vecu_ResetCarry_DoIPActivationLine(), 1u);
  // The value begins with the id of the process that exported it; process 4711 would give
  // "4711:doip-line-on".
  EXPECT_EQ(carried(), std::to_string(::getpid()) + ":doip-line-on");
  // From here the fake refuses each switch. The switch-on still answers 0 because the line is
  // already on, while the switch-off needs the port and answers 1.
  g_switchResult = RTE_E_LIMIT;
  EXPECT_EQ(run({1, 1}), 0u);
  EXPECT_EQ(run({1, 0}), 1u);  // a refused switch-off leaves the line on
  EXPECT_EQ(Vecu_ResetCarry_DoIPActivationLine(), 1u);
  g_switchResult = E_OK;
  EXPECT_EQ(run({1, 0}), 0u);
  EXPECT_EQ(Vecu_ResetCarry_DoIPActivationLine(), 0u);
  EXPECT_EQ(carried(), "none");
}

using Callback = Std_ReturnType (*)(boolean*, const uint8*, uint8*);

TEST(DoIPRoutingActivation, BothCallbacksGrantOnlyTheirValueAndEchoIt) {
  const Callback callbacks[] = {RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication,
                                RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation};
  struct Case {
    uint8 request;
    Std_ReturnType result;
    boolean allowed;
    uint8 response;
  };
  // The grant depends on one exact value: its neighbour 0xA6 is refused just like 0x00 and 0xFF.
  // Each refusal answers 0xFF instead of echoing the request.
  const Case cases[] = {
      {kValue, E_OK, TRUE, kValue},
      {0x00u, E_NOT_OK, FALSE, 0xFFu},
      {0xFFu, E_NOT_OK, FALSE, 0xFFu},
      {static_cast<uint8>(kValue + 1u), E_NOT_OK, FALSE, 0xFFu},
  };
  for (const Callback cb : callbacks) {
    for (const Case& c : cases) {
      SCOPED_TRACE(int(c.request));
      // The three filler bytes differ from the granted value and from zero, so reading or copying
      // past the first byte would change an expectation below.
      const uint8 request[4] = {c.request, 0x11u, 0x22u, 0x33u};
      uint8 response[4] = {0u, 0u, 0u, 0u};
      boolean allowed = c.allowed ? FALSE : TRUE;  // the opposite of what is expected
      EXPECT_EQ(cb(&allowed, request, response), c.result);
      EXPECT_EQ(allowed, c.allowed);
      // One byte read, one byte written.
      EXPECT_EQ(response[0], c.response);
      EXPECT_EQ(response[1] | response[2] | response[3], 0u);
    }
    // DoIP passes null for a row without request or response bytes.
    boolean allowed = TRUE;
    uint8 response = 0u;
    // A null request is refused like a wrong value, and the flag and the response byte are still
    // written.
    EXPECT_EQ(cb(&allowed, nullptr, &response), E_NOT_OK);
    EXPECT_EQ(allowed, FALSE);
    EXPECT_EQ(response, 0xFFu);
    const uint8 request = kValue;
    // A null response does not stop the grant; the echo is simply left out.
    EXPECT_EQ(cb(&allowed, &request, nullptr), E_OK);
    EXPECT_EQ(allowed, TRUE);
  }
}

TEST(DoIPD019, ReadersGiveZeroToSixteenAndConditionChecksFollowTheErrorCode) {
  using Reader = Std_ReturnType (*)(uint8*);
  using Check = Std_ReturnType (*)(Dcm_NegativeResponseCodeType*);
  const Reader readers[] = {
      RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_Read, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_Read,
      RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_Read, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_Read,
      RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_Read};
  const Check checks[] = {RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_CCRead,
                          RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_CCRead,
                          RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_CCRead,
                          RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_CCRead,
                          RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_CCRead};
  // The five elements end to end, each written exactly at its own width.
  std::vector<uint8> did;
  for (int e = 0; e < 5; ++e) {
    // Four elements of four bytes and one of a single byte make 17 bytes, which is the run 0x00 to
    // 0x10 expected below.
    const size_t width = (e < 4) ? 4u : 1u;
    uint8 data[8];
    std::memset(data, 0xEE, sizeof data);
    EXPECT_EQ(readers[e](data), E_OK);
    // For the first four readers bytes 4 to 7 must keep the fill, for the last one bytes 1 to 7.
    for (size_t i = width; i < sizeof data; ++i) EXPECT_EQ(data[i], 0xEEu) << e;
    did.insert(did.end(), data, data + width);
  }
  std::vector<uint8> expected;
  for (uint8 i = 0u; i <= 0x10u; ++i) expected.push_back(i);
  EXPECT_EQ(did, expected);

  for (const Check check : checks) {
    // The code is both input and output: zero passes and stays zero, while a non-zero entry fails
    // the check and is replaced by 0x22, whatever it was before.
    Dcm_NegativeResponseCodeType code = 0u;
    EXPECT_EQ(check(&code), E_OK);
    EXPECT_EQ(code, 0u);
    for (const uint8 entry : {0x01u, 0x22u, 0x31u, 0xFFu}) {
      code = entry;
      EXPECT_EQ(check(&code), E_NOT_OK);
      EXPECT_EQ(code, 0x22u);
    }
  }
}

TEST(DoIPTestComponent, GroupIdPowerModeAndSynchronisation) {
  uint8 gid[8];
  std::memset(gid, 0xEE, sizeof gid);
  EXPECT_EQ(RE_CBGetGID(gid), E_OK);
  // Six bytes are written; the two 0xEE at the end show that the callback stops there.
  EXPECT_EQ(std::vector<uint8>(gid, gid + 8), (std::vector<uint8>{0, 1, 2, 3, 4, 5, 0xEE, 0xEE}));
  DoIP_PowerStateType power = 0u;
  EXPECT_EQ(RE_CBGetPowerMode(&power), E_OK);
  EXPECT_EQ(power, 1u);
  EXPECT_EQ(RE_CBTriggerGIDSynchronization(), E_OK);
}

}  // namespace
