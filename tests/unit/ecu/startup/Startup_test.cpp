// The project's start-up steps and 10 ms integration step against recording
// fakes of the modules they call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BswM.h"
#include "CanTSyn.h"
#include "Com.h"
#include "ComM.h"
#include "Dem.h"
#include "Dio.h"
#include "J1939Rm.h"
#include "LinSM.h"
#include "Port.h"
#include "StbM.h"
#include "TestLayer.h"
#include "kvo_QvdStartup.h"

namespace {
// One log shared by the fakes and the tests. It outlives a test, so each test clears it before its
// first step.
std::vector<std::string> calls;
// What the fake ComM_GetCurrentComMode reports: the first for user 14, the second for any other
// handle.
ComM_ModeType user14Mode = COMM_NO_COMMUNICATION, user15Mode = COMM_NO_COMMUNICATION;
// Starts as a refusal, so the first integration step sees its ComM request fail and the next one
// has a reason to repeat it.
Std_ReturnType requestResult = E_NOT_OK;
void Rec(const std::string& s) { calls.push_back(s); }
std::string S(int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }
// Hands out the log and leaves it empty, so each expectation covers just the calls made since the
// previous Take().
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
}  // namespace

extern "C" {
Com_IpduGroupVector BswM_IPduGrpVctr_au8;
void BswM_RequestMode(BswM_UserType u, BswM_ModeType m) { Rec("BswM_RequestMode" + S(u, m)); }
void Dio_WriteChannel(Dio_ChannelType c, Dio_LevelType l) { Rec("Dio" + S(c, l)); }
void Port_SetPinMode(Port_PinType p, Port_PinModeType m) { Rec("PinMode" + S(p, m)); }
void Port_SetPinDirection(Port_PinType p, Port_PinDirectionType d) { Rec("PinDir" + S(p, d)); }
// The parameter is really a pointer, so the size has to come from the array type; sizeof(v) would
// clear a pointer's width only.
void Com_ClearIpduGroupVector(Com_IpduGroupVector v) {
  std::memset(v, 0, sizeof(Com_IpduGroupVector));
  Rec("Clear");
}
// Group g is bit g % 8 of byte g / 8: group 59 sets bit 3 of byte 7. The log entry leaves out b,
// so the value shows only in the vector itself.
void Com_SetIpduGroup(Com_IpduGroupVector v, Com_IpduGroupIdType g, boolean b) {
  if (b) v[g / 8] |= static_cast<uint8>(1u << (g % 8));
  Rec("Set(" + std::to_string(g) + ")");
}
void SBTLwiRte_StartAllIpduGroups(uint8* v) {
  EXPECT_EQ(v, BswM_IPduGrpVctr_au8);
  Rec("TestLayerGroups");
}
void Com_IpduGroupControl(Com_IpduGroupVector v, boolean init) {
  EXPECT_EQ(v, BswM_IPduGrpVctr_au8);
  Rec("Control(" + std::to_string(init) + ")");
}
Std_ReturnType Dem_SetOperationCycleState(uint8 c, Dem_OperationCycleStateType s) {
  Rec("OpCycle" + S(c, s));
  return E_OK;
}
void CanTSyn_SetTransmissionMode(uint8 c, CanTSyn_TransmissionModeType m) { Rec("CanTSynTx" + S(c, m)); }
Std_ReturnType StbM_SetGlobalTime(StbM_SynchronizedTimeBaseType t, const StbM_TimeStampType* ts,
                                  const StbM_UserDataType*) {
  EXPECT_EQ(ts->nanoseconds, 0u);
  EXPECT_EQ(ts->seconds, 0u);
  Rec("SetGlobalTime(" + std::to_string(t) + ")");
  // The time base refuses the time, and the start-up step is still expected to make exactly its
  // two calls.
  return E_NOT_OK;
}
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType u, ComM_ModeType* m) {
  *m = (u == 14u) ? user14Mode : user15Mode;
  return E_OK;
}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType u, ComM_ModeType m) {
  Rec("ComM_RequestComMode" + S(u, m));
  return requestResult;
}
void ComM_CommunicationAllowed(NetworkHandleType c, boolean a) { Rec("Allowed" + S(c, a)); }
Std_ReturnType LinSM_ScheduleRequest(NetworkHandleType c, LinIf_SchHandleType s) {
  Rec("LinSchedule" + S(c, s));
  return E_OK;
}
Std_ReturnType J1939Rm_SetState(NetworkHandleType c, uint8 n, J1939Rm_StateType s) {
  Rec("J1939Rm_SetState(" + std::to_string(c) + "," + std::to_string(n) + "," + std::to_string(s) + ")");
  return E_OK;
}
}

// The whole sequence is compared, so the order counts: channel 64 goes to 0 and then 1 before any
// pin mode is set, and the directions follow the modes.
TEST(StartupTest, EthernetTransceiverPins) {
  calls.clear();
  CustRH850Lan8700EthTrcvCfg_Setup();
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "Dio(64,0)", "Dio(64,1)", "PinMode(73,3)", "PinMode(74,3)", "PinMode(76,3)",
                        "PinMode(77,3)", "PinMode(83,3)", "PinMode(84,3)", "PinMode(85,3)",
                        "PinMode(86,3)", "PinDir(83,0)", "PinDir(84,0)", "PinDir(85,0)",
                        "PinDir(86,0)"}));
}

TEST(StartupTest, CommunicationStackAndTimeSynchronisationStart) {
  // The vector starts out zeroed as a global. Filling it with ones makes a missing or late clear
  // visible in the byte comparison below.
  std::memset(BswM_IPduGrpVctr_au8, 0xFF, sizeof(BswM_IPduGrpVctr_au8));
  calls.clear();
  kvo_QvdStartup_InitComstack();
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "Dio(51,1)", "Dio(63,0)", "Dio(58,1)", "Dio(119,0)", "Clear", "Set(59)",
                        "Set(60)", "Set(61)", "Set(62)", "Set(63)", "Set(64)", "Set(0)", "Set(1)",
                        "Set(67)", "Set(68)", "Set(69)", "Set(70)", "Set(57)", "Set(58)",
                        "TestLayerGroups", "Control(1)", "OpCycle(0,0)"}));
  // Groups 0 and 1 give 0x03 in byte 0, groups 57 to 63 give bits 1 to 7 of byte 7 (0xFE), and
  // groups 64 and 67 to 70 give bits 0 and 3 to 6 of byte 8 (0x79).
  const uint8 expected[10] = {0x03, 0, 0, 0, 0, 0, 0, 0xFE, 0x79, 0};
  EXPECT_EQ(0, std::memcmp(BswM_IPduGrpVctr_au8, expected, 10));
  kvo_timeSyn_startup_Setup();
  EXPECT_EQ(Take(), (std::vector<std::string>{"CanTSynTx(0,1)", "SetGlobalTime(0)"}));
}

TEST(StartupTest, IntegrationStepRequestsUser2Modes0Then1AndRetriesTheJ1939Request) {
  calls.clear();
  NORVA_ComM_ModeChange();
  EXPECT_EQ(Take(), (std::vector<std::string>{"BswM_RequestMode(2,0)", "ComM_RequestComMode(14,2)",
                                              "J1939Rm_SetState(8,0,0)"}));
  // Both inputs change before the second run: user 15 reaches full communication and the ComM
  // request is now accepted. User 14 stays without communication throughout.
  user15Mode = COMM_FULL_COMMUNICATION;
  requestResult = E_OK;
  NORVA_ComM_ModeChange();
  EXPECT_EQ(Take(), (std::vector<std::string>{"BswM_RequestMode(2,1)", "LinSchedule(9,8)",
                                              "ComM_RequestComMode(14,2)", "Allowed(8,1)",
                                              "J1939Rm_SetState(8,0,0)"}));
  // Same inputs as the second run, so an empty log shows that the step remembers what it has
  // already requested.
  NORVA_ComM_ModeChange();
  EXPECT_TRUE(Take().empty()) << "later runs request nothing";
  // Both counters are compared with the three runs made here, so they must still be zero when this
  // test starts; another test calling the step earlier in the same process would break this.
  EXPECT_EQ(ComM_CyclicTask_u32, 3u);
  EXPECT_EQ(IpduGroup_Activated2, 3u);
}
