// The network-management interface against recording fakes of the bus
// network managements, the communication manager and the error tracer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComM.h"
#include "Det.h"
#include "Nm.h"

namespace {
std::vector<std::string> calls;
// Writes the function name and handle, such as CanNm_NetworkRequest(3), so one string shows both
// the chosen bus and the handle passed on.
void Rec(const char* name, int handle) { calls.push_back(std::string(name) + "(" + std::to_string(handle) + ")"); }
}  // namespace

extern "C" {
// All four arguments are logged in decimal. Nm passes the channel handle as the instance, so a
// report about handle 6 starts with Det(29,6.
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 s, uint8 e) {
  calls.push_back("Det(" + std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(s) + "," +
                  std::to_string(e) + ")");
  return E_OK;
}
// The fake's name is also its log text, which keeps the two from drifting apart. It returns E_OK,
// so a refusal seen by a test comes from Nm itself.
#define BUS_FAKE(name) \
  Std_ReturnType name(NetworkHandleType h) { Rec(#name, h); return E_OK; }
// The pointer is taken but neither read nor written, so the tests check the forwarding and not the
// data.
#define BUS_FAKE_P(name, T) \
  Std_ReturnType name(NetworkHandleType h, T) { Rec(#name, h); return E_OK; }
// Pastes the bus prefix onto the four services that each of the buses offers. GetState leaves its
// output arguments unwritten.
#define BUS_FAKES(P)                                   \
  BUS_FAKE(P##_NetworkRelease)                         \
  BUS_FAKE(P##_NetworkRequest)                         \
  BUS_FAKE(P##_PassiveStartUp)                         \
  Std_ReturnType P##_GetState(NetworkHandleType h, Nm_StateType*, Nm_ModeType*) { Rec(#P "_GetState", h); return E_OK; }
// The services after these four lines are not faked for each bus: UdpNm has no
// DisableCommunication or EnableCommunication, and J1939Nm has none of them. The dummy entry test
// expects refusals for such pairs.
BUS_FAKES(CanNm)
BUS_FAKES(FrNm)
BUS_FAKES(J1939Nm)
BUS_FAKES(UdpNm)
BUS_FAKE_P(CanNm_CheckRemoteSleepIndication, boolean*)
BUS_FAKE_P(FrNm_CheckRemoteSleepIndication, boolean*)
BUS_FAKE_P(UdpNm_CheckRemoteSleepIndication, boolean*)
BUS_FAKE(CanNm_DisableCommunication)
BUS_FAKE(CanNm_EnableCommunication)
BUS_FAKE(FrNm_DisableCommunication)
BUS_FAKE(FrNm_EnableCommunication)
BUS_FAKE_P(CanNm_GetPduData, uint8*)
BUS_FAKE_P(FrNm_GetPduData, uint8*)
BUS_FAKE_P(UdpNm_GetPduData, uint8*)
BUS_FAKE_P(CanNm_GetUserData, uint8*)
BUS_FAKE_P(FrNm_GetUserData, uint8*)
BUS_FAKE_P(UdpNm_GetUserData, uint8*)
BUS_FAKE_P(CanNm_SetUserData, const uint8*)
BUS_FAKE_P(UdpNm_SetUserData, const uint8*)
#define COMM_FAKE(name) \
  void name(NetworkHandleType h) { Rec(#name, h); }
COMM_FAKE(ComM_Nm_NetworkStartIndication)
COMM_FAKE(ComM_Nm_NetworkMode)
COMM_FAKE(ComM_Nm_PrepareBusSleepMode)
COMM_FAKE(ComM_Nm_BusSleepMode)
COMM_FAKE(ComM_Nm_TransmissionFailure)
COMM_FAKE(ComM_Nm_NetworkTimeoutException)
}

class NmTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
};

TEST_F(NmTest, RequestsReachTheBusNmOfTheirChannelWithTheHandleUnchanged) {
  struct Case {
    NetworkHandleType handle;
    const char* expected;
  } cases[] = {{3, "CanNm_NetworkRequest(3)"}, {4, "CanNm_NetworkRequest(4)"},
               {5, "UdpNm_NetworkRequest(5)"}, {7, "FrNm_NetworkRequest(7)"},
               {8, "J1939Nm_NetworkRequest(8)"}};
  for (const Case& c : cases) {
    // Cleared for each handle, so the comparison proves that exactly one bus was called and no
    // other.
    calls.clear();
    EXPECT_EQ(Nm_NetworkRequest(c.handle), E_OK);
    EXPECT_EQ(calls, std::vector<std::string>{c.expected}) << int(c.handle);
  }
  EXPECT_EQ(Nm_NetworkRelease(5), E_OK);
  EXPECT_EQ(Nm_PassiveStartUp(8), E_OK);
  // Looks at the last entry only, because the log still holds the final loop case and the release
  // on channel 5.
  EXPECT_EQ(calls.back(), "J1939Nm_PassiveStartUp(8)");
}

TEST_F(NmTest, InvalidHandlesAndNullPointersAreReported) {
  // Covers the handles below the first channel, the gap at 6, the one just past the last channel
  // and the far end 255.
  for (NetworkHandleType h : {0, 1, 2, 6, 9, 255}) {
    calls.clear();
    EXPECT_EQ(Nm_NetworkRequest(h), NM_E_NOT_OK);
    EXPECT_EQ(calls, std::vector<std::string>{"Det(29," + std::to_string(h) + ",2,1)"});
  }
  calls.clear();
  // Handle 0 gives error 1 and the null pointers give error 2. Two null pointers still make a
  // single report.
  EXPECT_EQ(Nm_GetState(0, nullptr, nullptr), NM_E_NOT_OK);  // both errors, nothing forwarded
  EXPECT_EQ(calls, (std::vector<std::string>{"Det(29,0,14,1)", "Det(29,0,14,2)"}));
  calls.clear();
  uint8 data[8];
  // On a valid channel the null pointer alone stops the call; the next call, with a buffer,
  // reaches CanNm.
  EXPECT_EQ(Nm_GetUserData(3, nullptr), NM_E_NOT_OK);
  EXPECT_EQ(Nm_GetUserData(3, data), E_OK);
  EXPECT_EQ(calls, (std::vector<std::string>{"Det(29,3,7,2)", "CanNm_GetUserData(3)"}));
}

TEST_F(NmTest, DummyEntriesRefuseWithoutReport) {
  // Channels 5 and 8 are valid, so no error is reported, but their bus has no such service. The
  // empty log shows that neither Det nor a bus was called.
  EXPECT_EQ(Nm_DisableCommunication(8), NM_E_NOT_OK);
  EXPECT_EQ(Nm_EnableCommunication(5), NM_E_NOT_OK);
  boolean ind = FALSE;
  EXPECT_EQ(Nm_CheckRemoteSleepIndication(8, &ind), NM_E_NOT_OK);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NmTest, IndicationsGoToTheCommunicationManagerAndInvalidOnesAreIgnored) {
  Nm_NetworkStartIndication(3);
  Nm_NetworkMode(4);
  Nm_PrepareBusSleepMode(5);
  Nm_BusSleepMode(7);
  Nm_TxTimeoutException(8);
  Nm_NetworkTimeoutException(3);
  // Handles 9 and 0 have no channel. Unlike the requests, indications drop them without a Det
  // report.
  Nm_BusSleepMode(9);
  Nm_NetworkMode(0);
  Nm_RemoteSleepIndication(3);  // empty project callback
  Nm_PduRxIndication(3);        // none configured
  // Only the change from synchronize to repeat message is passed on, as NetworkMode for channel 7.
  // The same target state reached from normal operation gives nothing, and handle 2 is ignored.
  Nm_StateChangeNotification(7, NM_STATE_SYNCHRONIZE, NM_STATE_REPEAT_MESSAGE);
  Nm_StateChangeNotification(7, NM_STATE_NORMAL_OPERATION, NM_STATE_REPEAT_MESSAGE);
  Nm_StateChangeNotification(2, NM_STATE_SYNCHRONIZE, NM_STATE_REPEAT_MESSAGE);
  // Thirteen calls leave seven entries, so the comparison also proves that the other six stayed
  // silent.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "ComM_Nm_NetworkStartIndication(3)", "ComM_Nm_NetworkMode(4)",
                       "ComM_Nm_PrepareBusSleepMode(5)", "ComM_Nm_BusSleepMode(7)",
                       "ComM_Nm_TransmissionFailure(8)", "ComM_Nm_NetworkTimeoutException(3)",
                       "ComM_Nm_NetworkMode(7)"}));
}
