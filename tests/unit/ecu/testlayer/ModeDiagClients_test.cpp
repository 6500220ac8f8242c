// The BswM, ComM, EcuM, FiM, Dem, Dlt and Dcm test clients against
// recording fakes of the services they call: per sub-command, the response
// (error flag and data), which services are called with which arguments,
// and the client's variables; the BswM mode-entry runnables, the Dem checks
// over event states, the Dlt payload and the FE55/FE56 waitpoints.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ComM.h"
#include "Dem.h"
#include "Dlt.h"
#include "EcuM.h"
#include "FiM.h"
#include "OwnProcess.h"
#include "Rte_ClientServer.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_Clients.h"
#include "TestLayer.h"

namespace {

using Bytes = std::vector<uint8>;
using Calls = std::vector<std::string>;

Calls g_calls;                               // "Service(arg,arg)" in call order
std::map<std::string, Std_ReturnType> g_results;  // by service name; E_OK when absent
std::map<std::string, Bytes> g_responses;    // the last response by writer
uint8 g_outValue = 0u;                       // what the getters hand out

// One event as the Dem fakes report it. The defaults describe an event with no status bit set,
// neither failed nor tested, with counter and DTC at zero.
struct DemEvent {
  Dem_UdsStatusByteType status = 0u;
  boolean failed = FALSE;
  boolean tested = FALSE;
  sint8 fdc = 0;
  uint32 dtc = 0u;
};
// The fakes look events up with operator[], which creates a missing entry from the defaults. A
// check that asks for the wrong event therefore reads zeros rather than the state a row prepared.
std::map<Dem_EventIdType, DemEvent> g_events;

// Builds the text the tests compare, so {15, 3} for Dem_SetEventStatus becomes
// "Dem_SetEventStatus(15,3)" and no arguments give "()". The call is stored before the result is
// looked up, so failing calls are listed too. The result depends on the name alone: one entry in
// g_results applies to that service for all arguments.
Std_ReturnType Record(const std::string& name, const std::vector<unsigned>& args = {}) {
  std::string call = name + "(";
  for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + std::to_string(args[i]);
  g_calls.push_back(call + ")");
  const auto it = g_results.find(name);
  return it == g_results.end() ? E_OK : it->second;
}

}  // namespace

// ---- recording fakes ----
extern "C" {
void kvo_SBTLwiRte_ClearBuffer(uint8* b, uint8 n) { std::memset(b, 0, n); }

// The stringised port name is the key in g_responses, and Run has to pass the same text to find
// the answer. The writers do not go through Record, which keeps responses out of the expected call
// lists.
#define FAKE_RESPONSE_WRITER(port)                                          \
  Std_ReturnType Rte_Write_kvo_SBTLwiRte_##port##_User_Resp(const uint8* d) { \
    g_responses[#port] = Bytes(d, d + SBTLWIRTE_POCKET_SIZE);                \
    return E_OK;                                                            \
  }
RTE_RESPONSE_WRITERS(FAKE_RESPONSE_WRITER)
#undef FAKE_RESPONSE_WRITER

Std_ReturnType Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Can_CommunicationAllowed_AllowCommunication(uint8 v) {
  return Record("AllowCommunication", {v});
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_DeadlineMonitoring_DIS_DeadlineMonitoring(uint8 v) {
  return Record("DeadlineMonitoring_DIS", {v});
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_DeadlineMonitoring_EN_DeadlineMonitoring(uint8 v) {
  return Record("DeadlineMonitoring_EN", {v});
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_TriggerEcuMShutdown_TriggerEcuMShutdown(uint8 v) {
  return Record("TriggerEcuMShutdown", {v});
}

// The getters fill their output even when Record returns a failure. That is how the tests can show
// that a client passes the value on together with the error flag.
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType u, ComM_ModeType* m) {
  *m = g_outValue;
  return Record("ComM_GetCurrentComMode", {u});
}
Std_ReturnType ComM_GetMaxComMode(ComM_UserHandleType u, ComM_ModeType* m) {
  *m = g_outValue;
  return Record("ComM_GetMaxComMode", {u});
}
Std_ReturnType ComM_GetRequestedComMode(ComM_UserHandleType u, ComM_ModeType* m) {
  *m = g_outValue;
  return Record("ComM_GetRequestedComMode", {u});
}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType u, ComM_ModeType m) { return Record("ComM_RequestComMode", {u, m}); }
// Just the port name and the limit value are used. The recorded name is the full port name, such
// as ComM_ChannelLimitation_CAN_0_User_0_LimitChannelToNoComMode, and the other two list
// parameters are dropped.
#define FAKE_LIMIT(port, copy, channel) \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_##port(boolean s) { return Record(#port, {s}); }
RTE_CS_COMM_CHANNEL_LIMITATION(FAKE_LIMIT)
#undef FAKE_LIMIT
Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode(boolean s) {
  return Record("LimitECUToNoComMode", {s});
}
uint8 Rte_ModeCurrent_15, Rte_ModeCurrent_16, Rte_ModeCurrent_17, Rte_ModeCurrent_18, Rte_ModeCurrent_21,
    Rte_ModeCurrent_22;

Std_ReturnType EcuM_GetBootTarget(EcuM_BootTargetType* t) {
  *t = g_outValue;
  return Record("EcuM_GetBootTarget");
}
Std_ReturnType EcuM_SelectBootTarget(EcuM_BootTargetType t) { return Record("EcuM_SelectBootTarget", {t}); }
// The mode is a fixed marker that differs from the target value. If the client copied any of it
// into the answer, the zero expected after the target would no longer match.
Std_ReturnType EcuM_GetShutdownTarget(EcuM_ShutdownTargetType* t, EcuM_ShutdownModeType* m) {
  *t = g_outValue;
  *m = 0x1234u;
  return Record("EcuM_GetShutdownTarget");
}
Std_ReturnType EcuM_SelectShutdownTarget(EcuM_ShutdownTargetType t, EcuM_ShutdownModeType m) {
  return Record("EcuM_SelectShutdownTarget", {t, m});
}
Std_ReturnType EcuM_GetShutdownCause(EcuM_ShutdownCauseType* c) {
  *c = g_outValue;
  return Record("EcuM_GetShutdownCause");
}
Std_ReturnType EcuM_SelectShutdownCause(EcuM_ShutdownCauseType c) { return Record("EcuM_SelectShutdownCause", {c}); }

Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType f, boolean* p) {
  *p = g_outValue;
  return Record("FiM_GetFunctionPermission", {f});
}

Std_ReturnType Dem_SetOperationCycleState(uint8 c, Dem_OperationCycleStateType s) {
  return Record("Dem_SetOperationCycleState", {c, s});
}
Std_ReturnType Dem_SetEventStatus(Dem_EventIdType e, Dem_EventStatusType s) { return Record("Dem_SetEventStatus", {e, s}); }
Std_ReturnType Dem_ResetEventStatus(Dem_EventIdType e) { return Record("Dem_ResetEventStatus", {e}); }
// Like the other Dem getters below, it answers from the entry of the event it is asked for, so a
// row has to prepare the event id that the selector maps to, not the selector.
Std_ReturnType Dem_GetDTCOfEvent(Dem_EventIdType e, Dem_DTCFormatType f, uint32* dtc) {
  *dtc = g_events[e].dtc;
  return Record("Dem_GetDTCOfEvent", {e, f});
}
Std_ReturnType Dem_GetEventStatus(Dem_EventIdType e, Dem_UdsStatusByteType* s) {
  *s = g_events[e].status;
  return Record("Dem_GetEventStatus", {e});
}
Std_ReturnType Dem_GetEventFailed(Dem_EventIdType e, boolean* f) {
  *f = g_events[e].failed;
  return Record("Dem_GetEventFailed", {e});
}
Std_ReturnType Dem_GetEventTested(Dem_EventIdType e, boolean* t) {
  *t = g_events[e].tested;
  return Record("Dem_GetEventTested", {e});
}
Std_ReturnType Dem_GetFaultDetectionCounter(Dem_EventIdType e, sint8* c) {
  *c = g_events[e].fdc;
  return Record("Dem_GetFaultDetectionCounter", {e});
}

// The info and the payload are copied during the call, so the test can read them after the client
// has returned and its buffers may be gone.
Dlt_MessageLogInfoType g_dltInfo;
Bytes g_dltData;
Dlt_ReturnType Dlt_SendLogMessage(Dlt_SessionIDType id, const Dlt_MessageLogInfoType* info, const uint8* data,
                                  uint16 n) {
  g_dltInfo = *info;
  g_dltData.assign(data, data + n);
  // The recorded arguments are the session id and the payload length; the payload itself is
  // compared through g_dltData.
  return Record("Dlt_SendLogMessage", {id, n});
}

// The first two are the inputs of the waitpoint runnables and the last two are their outputs.
uint32 Rte_Rx_000036_Data, Rte_Rx_000037_Data, Rte_Rx_000048_Data, Rte_Rx_000049_Data;
}  // extern "C"

namespace {

// Pastes the mode name onto the common prefix, giving an expression that can be assigned as well
// as read, as SetUp does.
#define BSWM(name) Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_##name

// The variables' start values, before any client or runnable has run: the
// case runs in a process of its own.
TEST(ClientStartValues, AsTheEcuStarts) {
  // The fixture below writes several of these variables and the clients write the rest, so the
  // start values can only be seen in a process where no other case has run.
  if (!unittest::InOwnProcess()) return;
  EXPECT_EQ(0xFFu, BSWM(FULL_COMMUNICATION));
  EXPECT_EQ(0xFFu, BSWM(NO_COMMUNICATION));
  EXPECT_EQ(0xFFu, BSWM(PNC_FULL_COMMUNICATION));
  EXPECT_EQ(0xFFu, BSWM(PNC_NO_COMMUNICATION));
  for (uint8 status : {Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_Client_Status,
                       Rte_Irv_kvo_SBTLwiRte_ComM_Client_EIRV_ComM_Client_Status,
                       Rte_Irv_kvo_SBTLwiRte_EcuM_Client_EIRV_EcuM_Client_Status,
                       Rte_Irv_kvo_SBTLwiRte_FiM_Client_EIRV_FiM_Client_Status,
                       Rte_Irv_kvo_SBTLwiRte_Dem_Client_EIRV_Dem_Client_Status,
                       Rte_Irv_kvo_SBTLwiRte_Dlt_Client_EIRV_Dlt_Client_Status,
                       Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Status}) {
    EXPECT_EQ(1u, status);
  }
  EXPECT_EQ(1u, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read);
  EXPECT_EQ(1u, luc_old_value);
}

// The client wrappers are public because a test body derives from this class and forms pointers
// such as &Clients::BswM, which C++ does not allow there for protected members.
class Clients : public ::testing::Test {
 public:
  // Puts the traces and the seed back to the values they have at start and empties the fakes'
  // records. The client status variables, the current modes and the Rte_Rx data are not reset, so
  // a test that depends on them must set them or run a client first.
  void SetUp() override {
    BSWM(FULL_COMMUNICATION) = BSWM(NO_COMMUNICATION) = 0xFFu;
    BSWM(PNC_FULL_COMMUNICATION) = BSWM(PNC_NO_COMMUNICATION) = 0xFFu;
    Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read = 1u;
    luc_old_value = 1u;
    g_calls.clear();
    g_results.clear();
    g_responses.clear();
    g_events.clear();
    g_outValue = 0u;
    g_dltData.clear();
  }

  // Runs a client with the pocket (sub-command first); the first n bytes of
  // the response it wrote through `port`.
  Bytes Run(void (*client)(uint8*), const char* port, const Bytes& pocket, size_t n = 3) {
    // Bytes the test does not give are zero. The pocket must not be longer than
    // SBTLWIRTE_POCKET_SIZE, as all of it is copied into this array.
    uint8 p[SBTLWIRTE_POCKET_SIZE] = {};
    std::memcpy(p, pocket.data(), pocket.size());
    // Cleared for each run, so the size check below shows that the client answered through one
    // port only. The map counts ports, not writes.
    g_responses.clear();
    client(p);
    EXPECT_EQ(1u, g_responses.size());
    const Bytes& r = g_responses[port];
    EXPECT_EQ(SBTLWIRTE_POCKET_SIZE, r.size());
    // With the default of 3 this is the error flag and the two bytes after it; a test that looks
    // further passes its own n.
    return Bytes(r.begin(), r.begin() + static_cast<long>(n));
  }
  // Each wrapper pairs a runnable with the key of its response port. The EcuM key ends in
  // User_Resp where the others end in Resp, and a wrong key would find no response.
  Bytes BswM(const Bytes& p) { return Run(RE_kvo_SBTLwiRte_BswM_Client_Support, "BswM_Client_PP_BswM_Client_Resp", p); }
  Bytes ComM(const Bytes& p) { return Run(RE_kvo_SBTLwiRte_ComM_Client_Support, "ComM_Client_PP_ComM_Client_Resp", p); }
  Bytes EcuM(const Bytes& p) {
    return Run(RE_kvo_SBTLwiRte_EcuM_Client_Support, "EcuM_Client_PP_EcuM_Client_User_Resp", p);
  }
  Bytes FiM(const Bytes& p) { return Run(RE_kvo_SBTLwiRte_FiM_Client_Support, "FiM_Client_PP_FiM_Client_Resp", p); }
  Bytes Dem(const Bytes& p) { return Run(RE_kvo_SBTLwiRte_Dem_Client_Support, "Dem_Client_PP_Dem_Client_Resp", p); }
  Bytes Dlt(const Bytes& p) { return Run(RE_kvo_SBTLwiRte_Dlt_Client_Support, "Dlt_Client_PP_Dlt_Client_Resp", p); }
  Bytes Dcm(const Bytes& p) { return Run(RE_kvo_SBTLwiRte_Dcm_Client_support, "Dcm_Client_PP_Dcm_Client_Resp", p); }
};

// Every client answers an unserved sub-command with the error flag, no data
// and no call; its status follows the flag; a failing call sets the flag.
TEST_F(Clients, UnservedSubCommandsAndStatusFollowTheFlag) {
  struct Row {
    Bytes (Clients::*client)(const Bytes&);
    uint8* status;
    Bytes unserved;
    Bytes served;
  };
  // Some unserved pockets differ from the served ones in one byte only. FiM, for example, accepts
  // selector 6 under sub-command 5 but not under 1, so the sub-command must be judged as well as
  // the selector.
  const Row rows[] = {
      {&Clients::BswM, &Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_Client_Status, {4}, {7, 1}},
      {&Clients::ComM, &Rte_Irv_kvo_SBTLwiRte_ComM_Client_EIRV_ComM_Client_Status, {8, 1}, {6, 1}},
      {&Clients::EcuM, &Rte_Irv_kvo_SBTLwiRte_EcuM_Client_EIRV_EcuM_Client_Status, {8}, {7, 3}},
      {&Clients::FiM, &Rte_Irv_kvo_SBTLwiRte_FiM_Client_EIRV_FiM_Client_Status, {1, 6}, {5, 6}},
      {&Clients::Dem, &Rte_Irv_kvo_SBTLwiRte_Dem_Client_EIRV_Dem_Client_Status, {10, 10}, {9, 10}},
      {&Clients::Dlt, &Rte_Irv_kvo_SBTLwiRte_Dlt_Client_EIRV_Dlt_Client_Status, {1, 1, 1}, {2, 1, 1}},
      {&Clients::Dcm, &Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Status, {2}, {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.served));
    // The served request comes first, so the status is seen to go to 0 and then back to 1. A
    // status that never changed would fail one of the two checks.
    EXPECT_EQ(0u, (this->*row.client)(row.served)[0]);
    EXPECT_EQ(0u, *row.status);
    // Drops the calls of the served request, so the empty list expected below speaks for the
    // unserved one alone.
    g_calls.clear();
    EXPECT_EQ((Bytes{1, 0, 0}), (this->*row.client)(row.unserved));
    EXPECT_EQ(1u, *row.status);
    EXPECT_EQ(Calls{}, g_calls);
  }
}

// The response buffer is cleared for every request: no byte of an earlier
// answer or of the stack survives.
TEST_F(Clients, ResponseBytesBeyondTheDataAreZero) {
  g_outValue = 0x5Au;
  // Asks for eight bytes: the flag, the boot target 0x5A and six bytes that the client has no data
  // for.
  const Bytes r = Run(RE_kvo_SBTLwiRte_EcuM_Client_Support, "EcuM_Client_PP_EcuM_Client_User_Resp", {1}, 8);
  EXPECT_EQ((Bytes{0, 0x5A, 0, 0, 0, 0, 0, 0}), r);
}

TEST_F(Clients, BswMTracesStartAsNoEntryAndModeEntriesSetThem) {
  // No entry seen yet.
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({10}));
  // An empty trace is still a served request: the flag is 0 and 0xFF is the data.
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({1, 1}));

  // What the RTE's initial transitions run at start.
  RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION();
  // Sub-command 10 reads this entry's trace and 11 reads that of the PNC full entry, so after this
  // call 10 answers 0 while 11 still answers 0xFF.
  RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION();
  EXPECT_EQ((Bytes{0, 0, 0}), BswM({10}));
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({11}));

  // PNC full and back: each entry clears the other trace.
  RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_FULL_COMMUNICATION();
  EXPECT_EQ((Bytes{0, 2, 0}), BswM({11}));
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({10}));
  RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION();
  EXPECT_EQ((Bytes{0, 0, 0}), BswM({10}));
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({11}));

  // Sub-commands 1 and 2 read once: the second read answers no entry.
  RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION();
  EXPECT_EQ((Bytes{0, 2, 0}), BswM({1, 1}));
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({1, 1}));
  // The no-communication entry from the start of the test is still there after the later
  // full-communication entry. Unlike the PNC pair, these two traces do not clear each other;
  // reading is what clears them.
  EXPECT_EQ((Bytes{0, 0, 0}), BswM({2, 1}));
  EXPECT_EQ((Bytes{0, 0xFF, 0}), BswM({2, 1}));
  EXPECT_EQ(Calls{}, g_calls);
}

TEST_F(Clients, BswMSubCommandOneWithOtherSelectors) {
  // 2 leaves the trace; any other selector resets it; both answer the flag.
  RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION();
  EXPECT_EQ((Bytes{1, 0, 0}), BswM({1, 2}));
  // Reads the variable directly, because asking through sub-command 1 with selector 1 would itself
  // reset the trace.
  EXPECT_EQ(2u, BSWM(FULL_COMMUNICATION));
  EXPECT_EQ((Bytes{1, 0, 0}), BswM({1, 3}));
  EXPECT_EQ(0xFFu, BSWM(FULL_COMMUNICATION));
  // Sub-command 2 with another selector leaves its trace.
  RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION();
  EXPECT_EQ((Bytes{1, 0, 0}), BswM({2, 2}));
  EXPECT_EQ(0u, BSWM(NO_COMMUNICATION));
}

TEST_F(Clients, BswMModeRequestWrites) {
  struct Row {
    Bytes pocket;
    uint8 flag;
    Calls calls;
  };
  // In sub-commands 3, 5 and 6 the second byte selects and the third is the value written, so {5,
  // 1, 7} writes 7. Sub-command 7 has no selector and writes its second byte. Selectors 1 and 2 of
  // sub-command 3 lead to the same port.
  const Row rows[] = {
      {{3, 1, 1}, 0, {"AllowCommunication(1)"}},   {{3, 2, 0}, 0, {"AllowCommunication(0)"}},
      {{3, 3, 1}, 1, {}},                          {{5, 1, 7}, 0, {"DeadlineMonitoring_DIS(7)"}},
      {{5, 2, 7}, 1, {}},                          {{6, 1, 9}, 0, {"DeadlineMonitoring_EN(9)"}},
      {{6, 0, 9}, 1, {}},                          {{7, 4}, 0, {"TriggerEcuMShutdown(4)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pocket));
    g_calls.clear();
    EXPECT_EQ(row.flag, BswM(row.pocket)[0]);
    EXPECT_EQ(row.calls, g_calls);
  }
}

TEST_F(Clients, ComMUsersBySelector) {
  // selector -> user; the getters of maximum and requested mode serve fewer.
  const struct {
    // The selector is not the user id: selector 15 stands for user 16 and selector 4 for user 2.
    uint8 selector;
    int user;  // -1: refused
    // False for selectors 13 and 14, which sub-command 1 and the mode request serve but
    // sub-commands 2 and 3 refuse.
    bool maxAndRequested;
  } users[] = {{0, 13, true},  {1, 0, true},   {2, 6, true},   {3, 15, true}, {4, 2, true},  {5, 7, true},
               {11, 11, true}, {15, 16, true}, {13, 1, false}, {14, 3, false}, {6, -1, false}, {12, -1, false}};
  const char* getters[] = {"ComM_GetCurrentComMode", "ComM_GetMaxComMode", "ComM_GetRequestedComMode"};
  // A non-zero value lets the refused rows show that no mode gets into their answer: they expect
  // {1, 0, 0}, the served ones {0, 2, 0}.
  g_outValue = 2u;
  for (const auto& u : users) {
    for (uint8 sub = 1u; sub <= 3u; ++sub) {
      SCOPED_TRACE(std::to_string(sub) + "/" + std::to_string(u.selector));
      g_calls.clear();
      const bool served = u.user >= 0 && (sub == 1u || u.maxAndRequested);
      EXPECT_EQ(served ? (Bytes{0, 2, 0}) : (Bytes{1, 0, 0}), ComM({sub, u.selector}));
      EXPECT_EQ(served ? Calls{std::string(getters[sub - 1]) + "(" + std::to_string(u.user) + ")"} : Calls{}, g_calls);
    }
    g_calls.clear();
    // The mode request serves all users of the table, including the two that the maximum and
    // requested getters refuse: {4, 13, 3} becomes a request for user 1 with mode 3.
    EXPECT_EQ(u.user >= 0 ? 0u : 1u, ComM({4, u.selector, 3})[0]);
    EXPECT_EQ(u.user >= 0 ? Calls{"ComM_RequestComMode(" + std::to_string(u.user) + ",3)"} : Calls{}, g_calls);
  }
  // A refused call answers the flag; the mode read still travels.
  g_results["ComM_GetCurrentComMode"] = E_NOT_OK;
  EXPECT_EQ((Bytes{1, 2, 0}), ComM({1, 1}));
  g_results["ComM_RequestComMode"] = E_NOT_OK;
  EXPECT_EQ(1u, ComM({4, 13, 9})[0]);
}

TEST_F(Clients, ComMLimitationsAndModePortComparison) {
  struct Row {
    Bytes pocket;
    Bytes response;
    Calls calls;
  };
  // Each variable gets a value of its own, so the second response byte tells which one a selector
  // reads. Selector 2 answers 21 and therefore reads Rte_ModeCurrent_21, and selector 13 answers
  // 16.
  Rte_ModeCurrent_15 = 2u;
  Rte_ModeCurrent_16 = 16u;
  Rte_ModeCurrent_17 = 17u;
  Rte_ModeCurrent_18 = 18u;
  Rte_ModeCurrent_21 = 21u;
  Rte_ModeCurrent_22 = 22u;
  // Sub-command 7 compares the third pocket byte with the current mode and returns that mode
  // either way: {7, 14, 17} meets mode 18 and answers {1, 18, 0}. An unserved selector answers the
  // flag without a mode.
  const Row rows[] = {
      {{5, 1, 1}, {0, 0, 0}, {"ComM_ChannelLimitation_CAN_0_User_0_LimitChannelToNoComMode(1)"}},
      {{5, 2, 0}, {0, 0, 0}, {"ComM_ChannelLimitation_CAN_1_User_0_LimitChannelToNoComMode(0)"}},
      {{5, 4, 1}, {0, 0, 0}, {"ComM_ChannelLimitation_CAN_0_User_1_LimitChannelToNoComMode(1)"}},
      {{5, 5, 1}, {0, 0, 0}, {"ComM_ChannelLimitation_CAN_1_User_1_LimitChannelToNoComMode(1)"}},
      {{5, 3, 1}, {1, 0, 0}, {}},
      {{6, 1}, {0, 0, 0}, {"LimitECUToNoComMode(1)"}},
      {{7, 1, 2}, {0, 2, 0}, {}},
      {{7, 1, 3}, {1, 2, 0}, {}},
      {{7, 2, 21}, {0, 21, 0}, {}},
      {{7, 4, 17}, {0, 17, 0}, {}},
      {{7, 5, 22}, {0, 22, 0}, {}},
      {{7, 13, 16}, {0, 16, 0}, {}},
      {{7, 14, 18}, {0, 18, 0}, {}},
      {{7, 14, 17}, {1, 18, 0}, {}},
      {{7, 3, 0}, {1, 0, 0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pocket));
    g_calls.clear();
    EXPECT_EQ(row.response, ComM(row.pocket));
    EXPECT_EQ(row.calls, g_calls);
  }
  g_results["LimitECUToNoComMode"] = E_NOT_OK;
  EXPECT_EQ(1u, ComM({6, 0})[0]);
}

TEST_F(Clients, EcuMSubCommands) {
  struct Row {
    Bytes pocket;
    Bytes response;
    Calls calls;
  };
  // Has to differ from zero, so that the sub-commands that read can be told from the selecting
  // ones, which must return no data.
  g_outValue = 3u;
  const Row rows[] = {
      {{1}, {0, 3, 0}, {"EcuM_GetBootTarget()"}},
      {{2, 2}, {0, 0, 0}, {"EcuM_SelectBootTarget(2)"}},
      // The shutdown mode is read but not returned.
      {{3}, {0, 3, 0}, {"EcuM_GetShutdownTarget()"}},
      {{5}, {0, 3, 0}, {"EcuM_GetShutdownTarget()"}},
      {{4, 1, 5}, {0, 0, 0}, {"EcuM_SelectShutdownTarget(1,5)"}},
      {{6}, {0, 3, 0}, {"EcuM_GetShutdownCause()"}},
      {{7, 3}, {0, 0, 0}, {"EcuM_SelectShutdownCause(3)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pocket));
    g_calls.clear();
    EXPECT_EQ(row.response, EcuM(row.pocket));
    EXPECT_EQ(row.calls, g_calls);
  }
  g_results["EcuM_SelectShutdownCause"] = E_NOT_OK;
  EXPECT_EQ(1u, EcuM({7, 5})[0]);
  g_results["EcuM_GetShutdownCause"] = E_NOT_OK;
  // The cause that was read is returned along with the error flag, as with the ComM getters.
  EXPECT_EQ((Bytes{1, 3, 0}), EcuM({6}));
}

TEST_F(Clients, FiMSubCommands) {
  struct Row {
    Bytes pocket;
    Bytes response;
    Calls calls;
  };
  g_outValue = 1u;
  // Selectors are mapped before the call: under sub-command 5, 6 becomes function 3 and 9 becomes
  // function 6; under 14, selector 1 becomes event 15 and 4 becomes event 18. The refused rows sit
  // directly outside these ranges. Under 10, selector 11 is cycle 1 and 12 is cycle 0.
  const Row rows[] = {
      {{5, 6}, {0, 1, 0}, {"FiM_GetFunctionPermission(3)"}},
      {{5, 9}, {0, 1, 0}, {"FiM_GetFunctionPermission(6)"}},
      {{5, 5}, {1, 0, 0}, {}},
      {{5, 10}, {1, 0, 0}, {}},
      {{10, 11, 1}, {0, 0, 0}, {"Dem_SetOperationCycleState(1,1)"}},
      {{10, 12, 0}, {0, 0, 0}, {"Dem_SetOperationCycleState(0,0)"}},
      {{10, 13, 0}, {1, 0, 0}, {}},
      {{14, 1, 3}, {0, 0, 0}, {"Dem_SetEventStatus(15,3)"}},
      {{14, 4, 1}, {0, 0, 0}, {"Dem_SetEventStatus(18,1)"}},
      {{14, 0, 1}, {1, 0, 0}, {}},
      {{14, 5, 1}, {1, 0, 0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pocket));
    g_calls.clear();
    EXPECT_EQ(row.response, FiM(row.pocket));
    EXPECT_EQ(row.calls, g_calls);
  }
  g_results["Dem_SetEventStatus"] = E_NOT_OK;
  EXPECT_EQ(1u, FiM({14, 2, 0})[0]);
}

TEST_F(Clients, DemReportsAndCycles) {
  struct Row {
    Bytes pocket;
    uint8 flag;
    Calls calls;
  };
  // For sub-command 14 the events do not simply follow the selectors: 10 stays event 10, but 11,
  // 12 and 13 become events 12, 13 and 14. Under sub-command 9, selectors 10 and 13 both lead to
  // cycle 1.
  const Row rows[] = {
      {{9, 10, 0}, 0, {"Dem_SetOperationCycleState(1,0)"}}, {{9, 13, 1}, 0, {"Dem_SetOperationCycleState(1,1)"}},
      {{9, 14, 1}, 1, {}},                                  {{14, 10, 3}, 0, {"Dem_SetEventStatus(10,3)"}},
      {{14, 11, 1}, 0, {"Dem_SetEventStatus(12,1)"}},       {{14, 12, 0}, 0, {"Dem_SetEventStatus(13,0)"}},
      {{14, 13, 1}, 0, {"Dem_SetEventStatus(14,1)"}},       {{14, 9, 1}, 1, {}},
      {{14, 14, 1}, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pocket));
    g_calls.clear();
    EXPECT_EQ(row.flag, Dem(row.pocket)[0]);
    EXPECT_EQ(row.calls, g_calls);
  }
  g_results["Dem_SetOperationCycleState"] = E_NOT_OK;
  EXPECT_EQ(1u, Dem({9, 11, 0})[0]);
}

// The checks of sub-commands 15 to 21: each passes in the state it expects
// and fails when one property differs, when a Dem call fails or for a
// selector it does not serve.
TEST_F(Clients, DemChecksOverEventStates) {
  // The pocket carries the DTC high byte first, so this value appears in the rows as 0x12, 0x34,
  // 0x56.
  constexpr uint32 kDtc = 0x123456u;
  const DemEvent passed{0x50u, FALSE, FALSE, 0, kDtc};
  const DemEvent failed{0x2Fu, TRUE, TRUE, 127, kDtc};
  // The mask leaves 0x40: bit 6 stays and bit 1 is gone. The row that puts 0x42 back makes part 2
  // fail.
  const DemEvent afterReset{0x42u & 0x40u, TRUE, FALSE, 0, kDtc};  // failed, not tested this cycle
  const DemEvent cleared{0x50u, FALSE, FALSE, 0, kDtc};
  // Bit 0 of the status is clear and the counter is at its lowest value, while the event counts as
  // tested. This is the state sub-command 20 accepts.
  const DemEvent passedAfterFailed{0x2Eu, FALSE, TRUE, -128, kDtc};
  struct Row {
    const char* what;
    Bytes pocket;
    Dem_EventIdType event;
    DemEvent state;
    uint8 flag;
  };
  // Takes the state by value, changes the copy and returns it, so the shared base states stay
  // intact and a row names only the property in which it differs.
  auto with = [](DemEvent e, auto change) {
    change(e);
    return e;
  };
  // Most of the failing rows differ from a passing one in a single property, which shows that this
  // property is really checked. The 0xD0 row has to pass: its extra bit 7 means the status is not
  // compared as a whole byte. Counter values travel as raw bytes, so 0x80 matches -128.
  const Row rows[] = {
      {"passed", {15, 10, 0x12, 0x34, 0x56}, 10, passed, 0},
      {"passed, event 12", {15, 11, 0x12, 0x34, 0x56}, 12, with(passed, [](DemEvent& e) { e.status = 0xD0u; }), 0},
      {"passed, other DTC", {15, 10, 0x12, 0x34, 0x57}, 10, passed, 1},
      {"passed, bit 6 clear", {15, 10, 0x12, 0x34, 0x56}, 10, with(passed, [](DemEvent& e) { e.status = 0x10u; }), 1},
      {"passed, tested", {15, 10, 0x12, 0x34, 0x56}, 10, with(passed, [](DemEvent& e) { e.tested = TRUE; }), 1},
      {"passed, selector 12", {15, 12, 0x12, 0x34, 0x56}, 13, passed, 1},
      {"failed part 1", {16, 10, 1}, 10, failed, 0},
      {"failed part 1, event 12", {16, 11, 1}, 12, failed, 0},
      {"failed part 1, status 0x2E", {16, 10, 1}, 10, with(failed, [](DemEvent& e) { e.status = 0x2Eu; }), 1},
      {"failed part 2", {16, 10, 2}, 10, afterReset, 0},
      {"failed part 2, tested", {16, 10, 2}, 10, with(afterReset, [](DemEvent& e) { e.tested = TRUE; }), 1},
      {"failed part 2, bit 1 set", {16, 10, 2}, 10, with(afterReset, [](DemEvent& e) { e.status = 0x42u; }), 1},
      {"failed part 2, selector 11", {16, 11, 2}, 12, afterReset, 1},
      {"failed part 3", {16, 10, 3}, 10, cleared, 0},
      {"failed part 3, bit 0 set", {16, 10, 3}, 10, with(cleared, [](DemEvent& e) { e.status = 0x01u; }), 1},
      {"failed part 4", {16, 10, 4}, 10, cleared, 1},
      {"counter 127", {17, 12, 127}, 13, failed, 0},
      {"counter -128", {17, 13, 0x80}, 14, passedAfterFailed, 0},
      {"counter differs", {17, 12, 126}, 13, failed, 1},
      {"counter, selector 10", {17, 10, 0}, 10, cleared, 1},
      {"failed flag 1", {18, 12, 1}, 13, failed, 0},
      {"failed flag 0", {18, 13, 0}, 14, passed, 0},
      {"failed flag differs", {18, 12, 0}, 13, failed, 1},
      {"failed event", {19, 13}, 14, failed, 0},
      {"failed event, untested", {19, 13}, 14, with(failed, [](DemEvent& e) { e.tested = FALSE; }), 1},
      {"passed after failed", {20, 12, 0x12, 0x34, 0x56}, 13, passedAfterFailed, 0},
      {"passed after failed, other DTC", {20, 12, 0x00, 0x34, 0x56}, 13, passedAfterFailed, 1},
      {"passed after failed, still failed", {20, 12, 0x12, 0x34, 0x56}, 13, failed, 1},
      {"reset", {21, 13, 0x12, 0x34, 0x56}, 14, cleared, 0},
      {"reset, pending left", {21, 13, 0x12, 0x34, 0x56}, 14, with(cleared, [](DemEvent& e) { e.status = 0x54u; }), 1},
      {"reset, counter left", {21, 13, 0x12, 0x34, 0x56}, 14, with(cleared, [](DemEvent& e) { e.fdc = 1; }), 1},
      {"reset, selector 14", {21, 14, 0x12, 0x34, 0x56}, 14, cleared, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Removes the event of the previous row. Otherwise a check that asked for the wrong event
    // could pass on the state left there.
    g_events.clear();
    g_events[row.event] = row.state;
    EXPECT_EQ(row.flag, Dem(row.pocket)[0]);
  }
}

// The services each check calls, in order, once each, also when an earlier
// one failed; a failing call fails the check in the state it expects.
TEST_F(Clients, DemChecksCallTheirServicesInOrder) {
  const DemEvent failed{0x2Fu, TRUE, TRUE, 0, 0u};
  g_events[10] = failed;
  EXPECT_EQ(0u, Dem({16, 10, 1})[0]);
  // Part 1 does more than read: after its three queries it also sets the state of operation cycle
  // 1 to 0, so running the check changes the cycle.
  EXPECT_EQ((Calls{"Dem_GetEventStatus(10)", "Dem_GetEventFailed(10)", "Dem_GetEventTested(10)",
                   "Dem_SetOperationCycleState(1,0)"}),
            g_calls);

  g_calls.clear();
  // The DTC is 0 to match the three zero bytes in the pocket, which leaves the failing reset as
  // the reason for the flag.
  g_events[10] = DemEvent{0x50u, FALSE, FALSE, 0, 0u};
  g_results["Dem_ResetEventStatus"] = E_NOT_OK;
  EXPECT_EQ(1u, Dem({15, 10, 0, 0, 0})[0]);
  // The reset is refused as the second call, yet the three queries after it are still made. A
  // client that stopped at the first failure would give a shorter list.
  EXPECT_EQ((Calls{"Dem_GetDTCOfEvent(10,1)", "Dem_ResetEventStatus(10)", "Dem_GetEventStatus(10)",
                   "Dem_GetEventFailed(10)", "Dem_GetEventTested(10)"}),
            g_calls);

  g_calls.clear();
  g_results.clear();
  g_events[14] = DemEvent{0u, FALSE, FALSE, 0, 0u};
  // Here the failing service is the last one called, so its result has to count even though the
  // two calls before it succeeded.
  g_results["Dem_GetFaultDetectionCounter"] = E_NOT_OK;
  EXPECT_EQ(1u, Dem({21, 13, 0, 0, 0})[0]);
  EXPECT_EQ((Calls{"Dem_GetDTCOfEvent(14,1)", "Dem_GetEventStatus(14)", "Dem_GetFaultDetectionCounter(14)"}),
            g_calls);
}

TEST_F(Clients, DltPayloadFromTheSeedAndItsBound) {
  // Every request starts from the seed, which it leaves at 1.
  for (int round = 0; round < 2; ++round) {
    g_calls.clear();
    EXPECT_EQ((Bytes{0, 0, 0}), Dlt({2, 3, 4}));
    // Each byte is the one before plus the step from the pocket, beginning with the seed: 1 + 3 =
    // 4, then 7, 10 and 13.
    EXPECT_EQ((Bytes{4, 7, 10, 13}), g_dltData);
    // The second round gives the same bytes only because the first has put the seed back to 1; if
    // it had stayed at 13, the payload would start with 16.
    EXPECT_EQ(Calls{"Dlt_SendLogMessage(4096,4)"}, g_calls);
  }
  EXPECT_EQ(1u, g_dltInfo.argCount);
  EXPECT_EQ(2u, g_dltInfo.logLevel);
  EXPECT_EQ(7u, g_dltInfo.options);
  EXPECT_EQ((Bytes{1, 0, 0, 0}), Bytes(g_dltInfo.contextId, g_dltInfo.contextId + 4));
  EXPECT_EQ((Bytes{1, 0, 0, 0}), Bytes(g_dltInfo.appId, g_dltInfo.appId + 4));

  // A seed left elsewhere is used once; the bytes wrap modulo 256.
  luc_old_value = 0xF0u;
  Dlt({2, 0x10, 2});
  // 0xF0 + 0x10 is 0x100, which wraps to 0x00, and the next step gives 0x10.
  EXPECT_EQ((Bytes{0x00, 0x10}), g_dltData);
  EXPECT_EQ(1u, luc_old_value);

  // At most 20 log bytes, whatever the pocket says.
  for (uint8 count : {20u, 21u, 255u}) {
    Dlt({2, 1, count});
    ASSERT_EQ(20u, g_dltData.size());
    // With seed 1 and step 1 the twentieth byte is 1 + 20 = 21. The counts 21 and 255 must end at
    // the same byte, as they are cut to 20.
    EXPECT_EQ(21u, g_dltData.back());
  }
  g_results["Dlt_SendLogMessage"] = DLT_E_IF_BUSY;
  EXPECT_EQ(1u, Dlt({2, 1, 1})[0]);
}

TEST_F(Clients, DcmClientReadsTheFe33TraceOnce) {
  EXPECT_EQ((Bytes{0, 1, 0}), Dcm({1}));
  // Reading takes the trace: the first answer is the start value 1, and the read leaves 0xFF
  // behind.
  EXPECT_EQ((Bytes{0, 0xFF, 0}), Dcm({1}));
  Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read = 0x11u;
  // The byte after the sub-command has no effect on the answer.
  EXPECT_EQ((Bytes{0, 0x11, 0}), Dcm({1, 9}));
  EXPECT_EQ((Bytes{1, 0, 0}), Dcm({0}));
  // The 0xFF comes from the read two lines above; the refused sub-command 0 did not put anything
  // else in its place.
  EXPECT_EQ(0xFFu, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read);
}

TEST_F(Clients, WaitpointsStoreTheWrittenValueXor01020304) {
  Rte_Rx_000036_Data = 0x11223344u;
  Rte_Rx_000037_Data = 0u;
  // Both outputs start with the same marker, so the check after the first runnable can show that
  // it leaves the other runnable's output alone.
  Rte_Rx_000048_Data = Rte_Rx_000049_Data = 0xEEEEEEEEu;
  RE_SBTLwiRte_Dcm_DcmDspData_FE55_Waitpoint();
  // Byte by byte: 0x11 ^ 0x01 is 0x10, 0x22 ^ 0x02 is 0x20, 0x33 ^ 0x03 is 0x30 and 0x44 ^ 0x04 is
  // 0x40.
  EXPECT_EQ(0x10203040u, Rte_Rx_000048_Data);
  EXPECT_EQ(0xEEEEEEEEu, Rte_Rx_000049_Data);
  RE_SBTLwiRte_Dcm_DcmDspData_FE56_Waitpoint();
  // With an input of zero the result is the XOR constant itself.
  EXPECT_EQ(0x01020304u, Rte_Rx_000049_Data);
}

}  // namespace
