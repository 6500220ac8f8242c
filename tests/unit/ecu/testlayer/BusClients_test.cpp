// The FlexRay, LIN, Ethernet, service-discovery, I-PDU multiplexer and
// global-time test clients against recording fakes of the RTE services and
// the time-base manager: for every sub-command of every client, the response
// it writes (error flag and data) and the services it calls with which
// values; the global-time pass counter.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Rte_ComSenders.h"
#include "Rte_Data.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_BusClients.h"
#include "StbM.h"
#include "TestLayer.h"

namespace {

// Both the labels and their order are compared as one vector, so a missing, extra or swapped call
// fails a case. Response writes and time-base reads are kept in their own containers and do not
// appear here.
std::vector<std::string> g_calls;  // "label=value" in call order
// Keyed by the same label that the fake records; a label with no entry answers E_OK, so a case
// names just the services it wants refused. The time-base fake looks itself up under "StbM".
std::map<std::string, Std_ReturnType> g_results;
// A second response from the same client replaces the first, while one from a different client
// adds a key, which the size check in the table test notices.
std::map<std::string, std::vector<uint8>> g_responses;  // by client
// Shared by the Ethernet and service-discovery reads. It has room for the clients' whole array,
// but a read hands out just the first 5 elements.
uint32 g_received[SBTLWIRTE_NET_CLIENT_ARRAY_SIZE];     // what a group read gives
StbM_TimeStampType g_time;
StbM_UserDataType g_user;
// One entry per call of the time-base fake, so the vector proves both which base was asked for and
// how often.
std::vector<StbM_SynchronizedTimeBaseType> g_timeBases;

// Upper-case hex without prefix or leading zeros, which expected strings must follow: 0x0A gives
// "A" and 256 gives "100". A 32-bit value needs at most 8 digits and the terminator, so the buffer
// cannot overflow.
std::string Hex(uint32 v) {
  char b[16];
  std::snprintf(b, sizeof b, "%" PRIX32, v);
  return b;
}
// Joins the elements with commas and no blanks: the bytes 0x12, 0x34 become "12,34". With n equal
// to 0 the result is empty, and Record would then store the bare label.
template <typename T>
std::string List(const T* v, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + Hex(v[i]);
  return s;
}
// The call is stored before the result is looked up, so a refused service still shows in g_calls.
// This is how the cases tell a write that was tried and refused from one that was never made.
Std_ReturnType Record(const std::string& label, const std::string& value) {
  g_calls.push_back(value.empty() ? label : label + "=" + value);
  const auto it = g_results.find(label);
  return it == g_results.end() ? E_OK : it->second;
}

}  // namespace

// ---- recording fakes ----
extern "C" {
// The clients get these values without passing through a recorded service, hence the empty call
// lists of "Fr 8", "Lin 8" and "IpduM 3". SetUp does not reset them, so a case that depends on one
// has to assign it in its arrange step.
uint32 Rte_Rx_000031_FrData;
uint8 Rte_Rx_000035_LinData;
SBTLwiRte_IpduM_Client_Uint8 Rte_Rx_000032_IpduMData_Uint8;
SBTLwiRte_IpduM_Client_Uint16 Rte_Rx_000033_IpduMData_Uint16;
SBTLwiRte_IpduM_Client_Uint32 Rte_Rx_000034_IpduMData_Uint32;

// The argument is widened to uint32 for printing, so one macro serves the 8-, 16- and 32-bit
// signals. The label must be unique, because it is also the key under which a case refuses the
// service.
#define FAKE_VALUE(service, label, type) \
  Std_ReturnType service(type v) { return Record(label, Hex(v)); }
// Prints exactly n elements however long the caller's buffer is, so n has to be the length of the
// group and the caller must supply at least that many.
#define FAKE_ARRAY(service, label, type, n) \
  Std_ReturnType service(const type* v) { return Record(label, List(v, n)); }
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_BswM_Fr_CommunicationAllowed_AllowCommunication, "Fr_Allow", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_BswM_Fr_PduGroupSwitch_PduGroupSwitch, "Fr_GroupSwitch", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrData_Tx_Sig_0_FrData, "Fr_Sig_0", uint32)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_1_FrData, "Fr_Sig_1", uint32)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_2_FrData, "Fr_Sig_2", uint32)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_3_FrData, "Fr_Sig_3", uint32)
FAKE_ARRAY(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_1_FrData_uint8, "Fr_SG_1", uint8, 2)
FAKE_ARRAY(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_2_FrData_uint8, "Fr_SG_2", uint8, 2)
FAKE_ARRAY(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_3_FrData_uint8, "Fr_SG_3", uint8, 2)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_EN_SBTLWIRTE_IPduActivation_Status, "Fr_EN", uint8)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, "Fr_DIS", uint8)

FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin_CommunicationAllowed_AllowCommunication, "Lin_Allow", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_0_LinSM_SchedTable_0, "Lin_Sched_0",
           uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Gateway_0_LinSM_ScheduleTable_Gateway_0,
           "Lin_Sched_Gateway", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Sporadic_LinSM_SchedTable_Sporadic,
           "Lin_Sched_Sporadic", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagRequest_LinSM_Diagnostic,
           "Lin_Sched_DiagRequest", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagResponse_LinSM_Diagnostic,
           "Lin_Sched_DiagResponse", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_0_LinData, "Lin_Sig_0", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_Sporadic_LinData, "Lin_Sporadic", uint8)
FAKE_ARRAY(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_DiagReq_Lindata_Diagnostic, "Lin_DiagReq", uint8, 8)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, "Lin_EN", uint8)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, "Lin_DIS", uint8)

FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_Eth_Client_BswM_Eth_CommunicationAllowed_AllowCommunication,
           "Eth_Allow", uint8)
FAKE_ARRAY(Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_EthData_Tx_SG_0_EthData, "Eth_Tx", uint32, 5)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, "Eth_EN", uint8)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, "Eth_DIS", uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SD_Client_BswM_Eth_CommunicationAllowed_AllowCommunication, "SD_Allow",
           uint8)
FAKE_ARRAY(Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SomeIP_Data_Tx_SG_0_SomeIP_Data, "SD_Tx", uint32, 5)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_SD_Client_PP_BswM_SD_IPdu_EN_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx,
           "SD_Mode", uint8)

FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_0_IpduMData_Uint8, "IpduM_Sig_0",
           SBTLwiRte_IpduM_Client_Uint8)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_1_IpduMData_Uint16, "IpduM_Sig_1",
           SBTLwiRte_IpduM_Client_Uint16)
FAKE_VALUE(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_2_IpduMData_Uint32, "IpduM_Sig_2",
           SBTLwiRte_IpduM_Client_Uint32)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_ENABLE_SBTLWIRTE_IPduActivation_Status,
           "IpduM_ENABLE", uint8)
FAKE_VALUE(Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_DISABLE_SBTLWIRTE_IPduActivation_Status,
           "IpduM_DISABLE", uint8)
#undef FAKE_VALUE
#undef FAKE_ARRAY

// The group reads copy the 5 elements of a group, as the RTE's do.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Eth_Client_RP_EthData_Rx_SG_0_EthData(uint32* data) {
  // The copy happens even when the case has the read refused; the result code alone tells the
  // client. Elements from the sixth on are left as the caller had them.
  std::memcpy(data, g_received, 5 * sizeof(uint32));
  // The empty value makes Record store the label alone, so cases expect "Eth_Rx" with no equals
  // sign.
  return Record("Eth_Rx", "");
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_SD_Client_RP_SomeIP_Data_Rx_SG_0_SomeIP_Data(uint32* data) {
  std::memcpy(data, g_received, 5 * sizeof(uint32));
  return Record("SD_Rx", "");
}

// The client token is pasted into the service name and also turned into the map key, so it must
// equal the name in the matching Client. The bytes are copied at once because the checks run after
// the client has returned, and the pointer must be good for a full pocket.
#define FAKE_RESPONSE(client)                                                                         \
  Std_ReturnType Rte_Write_kvo_SBTLwiRte_##client##_Client_PP_##client##_Client_Resp_User_Resp(const uint8* d) { \
    g_responses[#client].assign(d, d + SBTLWIRTE_POCKET_SIZE);                                         \
    return E_OK;                                                                                      \
  }
FAKE_RESPONSE(Fr)
FAKE_RESPONSE(Lin)
FAKE_RESPONSE(Eth)
FAKE_RESPONSE(SD)
FAKE_RESPONSE(IpduM)
FAKE_RESPONSE(GTS_Slave)
#undef FAKE_RESPONSE

void kvo_SBTLwiRte_ClearBuffer(uint8* b, uint8 n) { std::memset(b, 0, n); }

// Records the requested base in g_timeBases, not g_calls, which is why the global-time rows of the
// table expect no calls.
Std_ReturnType StbM_GetCurrentTime(StbM_SynchronizedTimeBaseType timeBaseId, StbM_TimeStampType* timeStampPtr,
                                   StbM_UserDataType* userDataPtr) {
  g_timeBases.push_back(timeBaseId);
  *timeStampPtr = g_time;
  *userDataPtr = g_user;
  // Repeats the lookup instead of using Record, since Record would add an entry to g_calls.
  const auto it = g_results.find("StbM");
  return it == g_results.end() ? E_OK : it->second;
}
}  // extern "C"

namespace {

using Runnable = void (*)(uint8*);
// Ties a client's entry point to what the checks need: name is the key of its response in
// g_responses, and status points to the RTE variable in which the client leaves its error flag.
struct Client {
  const char* name;
  Runnable run;
  uint8* status;
};
const Client kFr{"Fr", RE_kvo_SBTLwiRte_Fr_Client_Support, &Rte_Irv_kvo_SBTLwiRte_Fr_Client_EIRV_Fr_Client_Status};
const Client kLin{"Lin", RE_kvo_SBTLwiRte_Lin_Client_Support,
                  &Rte_Irv_kvo_SBTLwiRte_Lin_Client_EIRV_Lin_Client_Status};
const Client kEth{"Eth", RE_kvo_SBTLwiRte_Eth_Client_Support,
                  &Rte_Irv_kvo_SBTLwiRte_Eth_Client_EIRV_Eth_Client_Status};
const Client kSd{"SD", RE_kvo_SBTLwiRte_SD_Client_Support, &Rte_Irv_kvo_SBTLwiRte_SD_Client_EIRV_SD_Client_Status};
const Client kIpduM{"IpduM", RE_kvo_SBTLwiRte_IpduM_Client_Support,
                    &Rte_Irv_kvo_SBTLwiRte_IpduM_Client_EIRV_IpduM_Client_Status};
const Client kGts{"GTS_Slave", RE_kvo_SBTLwiRte_GTS_Slave_Client_Support,
                  &Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Client_Status};

// One row of the table. arrange is a plain function pointer, so its lambdas cannot capture and
// have to work through the globals above.
struct Case {
  const char* what;
  const Client* client;
  std::vector<uint8> pocket;       // sub-command, p1..p9 (the rest zero)
  void (*arrange)();               // received data and refused services
  // Must hold at least the error flag, 0 for done and 1 for refused or not served, because element
  // 0 is also compared with the client's status variable.
  std::vector<uint8> response;     // leading response bytes; the rest must be 0
  std::vector<std::string> calls;  // services called, in order
};

// Fills arrange for rows with nothing to prepare; the loop calls the pointer without a null check.
void None() {}

class BusClientsTest : public ::testing::Test {
 protected:
  // Also called by the tests themselves between runs, so that one row cannot inherit calls,
  // refusals or received data from the row before. The received-signal variables, client status
  // bytes and pass counter lie outside this reset.
  void SetUp() override {
    g_calls.clear();
    g_results.clear();
    g_responses.clear();
    g_timeBases.clear();
    std::memset(g_received, 0, sizeof g_received);
    g_time = {};
    g_user = {};
  }
  // Runs the client on a 16-byte pocket whose bytes past `pocket` hold a
  // marker, so a client that reads past its arguments shows it.
  void Run(const Client& client, std::vector<uint8> pocket) {
    // The pocket is taken by value, so padding it does not alter the row. For example, {5, 1, 7}
    // reaches the client as 5, 1, 7 followed by 0xA5 bytes; a zero argument that matters has to be
    // written out, as the last one in "Lin 16 refused" is.
    pocket.resize(SBTLWIRTE_POCKET_SIZE, 0xA5u);
    client.run(pocket.data());
  }
};

TEST_F(BusClientsTest, EverySubCommand) {
  // Rows with an unknown sub-command or p1 expect {1} and no calls, so the client must reject
  // before touching a service. Multi-byte arguments arrive least significant byte first: 0x33,
  // 0x22 is sent as 2233. The group sends count up from p1 in 32-bit elements, so {7, 0xFE, 3}
  // gives FE, FF, 100 without wrapping at a byte, then zeros up to the group's 5 elements.
  const std::vector<Case> cases = {
      // FlexRay
      {"Fr 5", &kFr, {5, 1, 7}, None, {0}, {"Fr_Allow=7"}},
      {"Fr 5 other p1", &kFr, {5, 2, 7}, None, {1}, {}},
      {"Fr 5 ok whatever the write answers", &kFr, {5, 1, 7}, [] { g_results["Fr_Allow"] = 1; }, {0}, {"Fr_Allow=7"}},
      {"Fr 6", &kFr, {6, 3}, None, {0}, {"Fr_GroupSwitch=3"}},
      {"Fr 7/10", &kFr, {7, 10, 0x81}, None, {0}, {"Fr_Sig_1=81"}},
      {"Fr 7/11", &kFr, {7, 11, 0x12, 0x34}, None, {0}, {"Fr_SG_1=12,34"}},
      {"Fr 7/12", &kFr, {7, 12, 0x82}, None, {0}, {"Fr_Sig_2=82"}},
      {"Fr 7/13", &kFr, {7, 13, 0x56, 0x78}, None, {0}, {"Fr_SG_2=56,78"}},
      {"Fr 7/14", &kFr, {7, 14, 0x83}, None, {0}, {"Fr_Sig_3=83"}},
      {"Fr 7/15 refused", &kFr, {7, 15, 1, 2}, [] { g_results["Fr_SG_3"] = 0x86; }, {1}, {"Fr_SG_3=1,2"}},
      {"Fr 7 other p1", &kFr, {7, 16, 1}, None, {1}, {}},
      {"Fr 8 least significant first", &kFr, {8}, [] { Rte_Rx_000031_FrData = 0x01020304u; }, {0, 4, 3, 2, 1}, {}},
      {"Fr 9", &kFr, {9, 0x44}, None, {0}, {"Fr_Sig_0=44"}},
      {"Fr 9 refused", &kFr, {9, 0x44}, [] { g_results["Fr_Sig_0"] = 0x86; }, {1}, {"Fr_Sig_0=44"}},
      {"Fr 16", &kFr, {16, 18}, None, {0}, {"Fr_EN=0"}},
      {"Fr 16 other p1", &kFr, {16, 17}, None, {1}, {}},
      {"Fr 17", &kFr, {17, 18}, None, {0}, {"Fr_DIS=1"}},
      {"Fr 17 other p1", &kFr, {17, 0}, None, {1}, {}},
      {"Fr not served", &kFr, {1, 1, 1}, None, {1}, {}},
      // LIN
      {"Lin 5", &kLin, {5, 3, 1}, None, {0}, {"Lin_Allow=1"}},
      {"Lin 5 other p1", &kLin, {5, 4, 1}, None, {1}, {}},
      {"Lin 6/3", &kLin, {6, 3, 2}, None, {0}, {"Lin_Sched_0=2"}},
      {"Lin 6/4", &kLin, {6, 4, 2}, None, {0}, {"Lin_Sched_Gateway=2"}},
      {"Lin 6/12", &kLin, {6, 12, 2}, None, {0}, {"Lin_Sched_Sporadic=2"}},
      {"Lin 6/14", &kLin, {6, 14, 2}, None, {0}, {"Lin_Sched_DiagRequest=2"}},
      {"Lin 6/15", &kLin, {6, 15, 2}, None, {0}, {"Lin_Sched_DiagResponse=2"}},
      {"Lin 6 other p1", &kLin, {6, 13, 2}, None, {1}, {}},
      {"Lin 7", &kLin, {7, 0x21}, None, {0}, {"Lin_Sig_0=21"}},
      {"Lin 7 refused", &kLin, {7, 0x21}, [] { g_results["Lin_Sig_0"] = 0x86; }, {1}, {"Lin_Sig_0=21"}},
      {"Lin 8", &kLin, {8}, [] { Rte_Rx_000035_LinData = 0x9C; }, {0, 0x9C}, {}},
      {"Lin 9", &kLin, {9, 11}, None, {0}, {"Lin_EN=0"}},
      {"Lin 9 other p1", &kLin, {9, 10}, None, {1}, {}},
      {"Lin 10", &kLin, {10, 11}, None, {0}, {"Lin_DIS=1"}},
      {"Lin 10 other p1", &kLin, {10, 12}, None, {1}, {}},
      {"Lin 13", &kLin, {13, 0x31}, None, {0}, {"Lin_Sporadic=31"}},
      {"Lin 16 pocket bytes 2 to 9", &kLin, {16, 0, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0}, {"Lin_DiagReq=1,2,3,4,5,6,7,8"}},
      {"Lin 16 refused", &kLin, {16, 0, 1, 2, 3, 4, 5, 6, 7, 0}, [] { g_results["Lin_DiagReq"] = 1; }, {1},
       {"Lin_DiagReq=1,2,3,4,5,6,7,0"}},
      // Ethernet
      {"Eth 5", &kEth, {5, 15, 1}, None, {0}, {"Eth_Allow=1"}},
      {"Eth 5 other p1", &kEth, {5, 16, 1}, None, {1}, {}},
      {"Eth 7 fills p2 elements", &kEth, {7, 5, 5}, None, {0}, {"Eth_Tx=5,6,7,8,9"}},
      {"Eth 7 fewer elements", &kEth, {7, 0xFE, 3}, None, {0}, {"Eth_Tx=FE,FF,100,0,0"}},
      {"Eth 7 refused", &kEth, {7, 1, 1}, [] { g_results["Eth_Tx"] = 0x86; }, {1}, {"Eth_Tx=1,0,0,0,0"}},
      {"Eth 8 matches", &kEth, {8, 5, 5},
       [] {
         // The same run that sub-command 7 would send for p1 = 5 and p2 = 5, so each comparison
         // holds.
         const uint32 v[5] = {5, 6, 7, 8, 9};
         std::memcpy(g_received, v, sizeof v);
       },
       {0}, {"Eth_Rx"}},
      {"Eth 8 mismatch", &kEth, {8, 6, 5},
       [] {
         // Identical data to the matching row, but p1 = 6 makes the client expect 6 where 5
         // arrived. The read is still recorded, as the comparison comes after it.
         const uint32 v[5] = {5, 6, 7, 8, 9};
         std::memcpy(g_received, v, sizeof v);
       },
       {1}, {"Eth_Rx"}},
      {"Eth 8 compares only p2", &kEth, {8, 5, 2}, [] { g_received[0] = 5, g_received[1] = 6, g_received[2] = 99; },
       {0}, {"Eth_Rx"}},
      {"Eth 8 read refused", &kEth, {8, 0, 0}, [] { g_results["Eth_Rx"] = 1; }, {1}, {"Eth_Rx"}},
      {"Eth 9", &kEth, {9, 11}, None, {0}, {"Eth_EN=0"}},
      {"Eth 9 other p1", &kEth, {9, 12}, None, {1}, {}},
      {"Eth 10", &kEth, {10, 11}, None, {0}, {"Eth_DIS=1"}},
      {"Eth not served", &kEth, {6, 11}, None, {1}, {}},
      // Service discovery: the same on its own ports, one mode port
      {"SD 5", &kSd, {5, 15, 0}, None, {0}, {"SD_Allow=0"}},
      {"SD 7", &kSd, {7, 1, 5}, None, {0}, {"SD_Tx=1,2,3,4,5"}},
      {"SD 8", &kSd, {8, 1, 1}, [] { g_received[0] = 1; }, {0}, {"SD_Rx"}},
      {"SD 9", &kSd, {9, 11}, None, {0}, {"SD_Mode=0"}},
      {"SD 10", &kSd, {10, 11}, None, {0}, {"SD_Mode=1"}},
      {"SD 10 other p1", &kSd, {10, 1}, None, {1}, {}},
      // I-PDU multiplexer
      {"IpduM 1", &kIpduM, {1, 0x11, 0x33, 0x22}, None, {0}, {"IpduM_Sig_0=11", "IpduM_Sig_1=2233"}},
      {"IpduM 1 first refused", &kIpduM, {1, 0x11, 0x33, 0x22}, [] { g_results["IpduM_Sig_0"] = 0x86; }, {1},
       {"IpduM_Sig_0=11", "IpduM_Sig_1=2233"}},
      {"IpduM 1 second refused", &kIpduM, {1, 0x11, 0x33, 0x22}, [] { g_results["IpduM_Sig_1"] = 0x86; }, {1},
       {"IpduM_Sig_0=11", "IpduM_Sig_1=2233"}},
      {"IpduM 2", &kIpduM, {2, 0x11, 0, 0, 0x77, 0x66, 0x55, 0x44}, None, {0},
       {"IpduM_Sig_0=11", "IpduM_Sig_2=44556677"}},
      {"IpduM 2 refused", &kIpduM, {2, 1, 0, 0, 1, 0, 0, 0}, [] { g_results["IpduM_Sig_2"] = 0x86; }, {1},
       {"IpduM_Sig_0=1", "IpduM_Sig_2=1"}},
      {"IpduM 3", &kIpduM, {3},
       [] {
         Rte_Rx_000032_IpduMData_Uint8 = 0x11;
         Rte_Rx_000033_IpduMData_Uint16 = 0x2233;
         // In the response to sub-command 3 the 32-bit value is most significant byte first, 44 55
         // 66 77, although the 16-bit one before it is least significant first, 33 22.
         Rte_Rx_000034_IpduMData_Uint32 = 0x44556677;
       },
       {0, 0x11, 0x33, 0x22, 0x44, 0x55, 0x66, 0x77}, {}},
      {"IpduM 4", &kIpduM, {4},
       [] {
         Rte_Rx_000032_IpduMData_Uint8 = 0x11;
         Rte_Rx_000033_IpduMData_Uint16 = 0x2233;
         // Same inputs as for sub-command 3; here the 32-bit value is reversed to 77 66 55 44, so
         // the two rows together pin the difference in byte order.
         Rte_Rx_000034_IpduMData_Uint32 = 0x44556677;
       },
       {0, 0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44}, {}},
      {"IpduM 5", &kIpduM, {5}, None, {0}, {"IpduM_ENABLE=0"}},
      {"IpduM 6", &kIpduM, {6}, None, {0}, {"IpduM_DISABLE=1"}},
      {"IpduM not served", &kIpduM, {7}, None, {1}, {}},
      // Global time
      {"GTS 0/0", &kGts, {0, 0},
       [] {
         // Each byte is distinct, so a swapped field or byte order shows. After the flag come
         // nanoseconds, seconds and the pass counter, 4 bytes each and least significant first,
         // then user byte 0 in byte 13.
         g_time.nanoseconds = 0x0A0B0C0Du;
         g_time.seconds = 0x01020304u;
         g_user.userByte0 = 0xE7u;
         Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Test_Counter = 0x11223344u;
       },
       {0, 0x0D, 0x0C, 0x0B, 0x0A, 4, 3, 2, 1, 0x44, 0x33, 0x22, 0x11, 0xE7}, {}},
      {"GTS time refused", &kGts, {0, 0}, [] { g_results["StbM"] = E_NOT_OK; }, {1}, {}},
      {"GTS other p1", &kGts, {0, 1}, None, {1}, {}},
      {"GTS other sub", &kGts, {1, 0}, None, {1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework runs SetUp once per test, not per row. It has to come before arrange, whose
    // received data and refusals it would otherwise wipe.
    SetUp();
    *c.client->status = 0u;
    c.arrange();
    Run(*c.client, c.pocket);
    EXPECT_EQ(c.calls, g_calls);
    // Requires that exactly one client answered. Being an ASSERT, a failure here ends the whole
    // test, so later rows are not run.
    ASSERT_EQ(1u, g_responses.size());
    std::vector<uint8> expected = c.response;
    // Unlisted response bytes are expected to be 0: {0, 4, 3, 2, 1} also demands zeros from byte 5
    // to the end. Pocket markers echoed into the response would therefore fail.
    expected.resize(SBTLWIRTE_POCKET_SIZE, 0u);
    // If the answer came from another client, the lookup creates an empty vector and the
    // comparison fails.
    EXPECT_EQ(expected, g_responses[c.client->name]);
    // The status was cleared before the run, so a 1 found here was stored by this very call.
    EXPECT_EQ(c.response[0], *c.client->status);
  }
}

// The tool may name more elements than the clients' 50-element array holds:
// they fill and compare 50, never past it.
TEST_F(BusClientsTest, ElementCountsAboveTheArrayCountAsTheArray) {
  // The array size itself, one above it, and the largest count that a pocket byte can carry.
  for (uint8 n : {50, 51, 255}) {
    SCOPED_TRACE(n);
    SetUp();
    Run(kEth, {7, 1, n});
    // Although up to 50 elements are filled, the group write takes 5, so the recorded call is the
    // same for each count.
    EXPECT_EQ(std::vector<std::string>{"Eth_Tx=1,2,3,4,5"}, g_calls);
    EXPECT_EQ(0u, g_responses["Eth"][0]);
    // A group carries 5 elements, so the rest of the array never matches.
    const uint32 v[5] = {1, 2, 3, 4, 5};
    std::memcpy(g_received, v, sizeof v);
    // The five received elements agree with the run from 1, so the mismatch has to come from the
    // elements after them. The answer is kept under "SD", apart from the "Eth" one, and no reset
    // is needed in between.
    Run(kSd, {8, 1, n});
    EXPECT_EQ(1u, g_responses["SD"][0]);
  }
}

TEST_F(BusClientsTest, TimeBaseAndPassCounter) {
  uint32& counter = Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Test_Counter;
  // Two below the wrap, so that two passes cover both a plain increment and the overflow from
  // 0xFFFFFFFF to 0.
  counter = 0xFFFFFFFEu;
  RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task();
  EXPECT_EQ(0xFFFFFFFFu, counter);
  RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task();
  EXPECT_EQ(0u, counter);  // wraps
  Run(kGts, {0, 0});
  // A single entry shows that the request read the time base once and that the two cyclic passes
  // did not read it at all.
  EXPECT_EQ(std::vector<StbM_SynchronizedTimeBaseType>{13u}, g_timeBases);
}

}  // namespace
