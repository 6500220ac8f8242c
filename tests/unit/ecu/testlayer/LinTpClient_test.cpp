// The LIN-transport test client and the LIN-transport component's runnables
// against recording fakes of the RTE ports, the PDU router and the LIN
// transport test upper layer: what each sub-command hands on, and that the
// transmit data stays readable after the request runnable has returned.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CDDtoLinTP.h"
#include "PduR.h"
#include "Rte_ClientServer.h"
#include "Rte_Irv.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"

extern "C" {
extern uint8 Data_Appl_Array2Pdur[12];
extern uint8 Data_Tx_Appl_Array[12];
extern uint8 Status_Appl;
extern PduInfoType Data_st_ptr_Zuru_local;
}

namespace {

std::vector<std::string> g_calls;
uint8 g_response[SBTLWIRTE_POCKET_SIZE];
int g_responses = 0;
// The upper layer's record: the transmit data it was given, and the last
// (id, result) a notification hands out.
PduInfoType g_txInfo = {nullptr, 0u};
uint8 g_lastId = 0u;
uint8 g_lastResult = 0u;
// What the router was asked to send.
PduIdType g_txId = 0xFFFFu;
std::vector<uint8> g_txSdu;

std::string Bytes(const uint8* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(p[i]);
  return s;
}

}  // namespace

extern "C" {
uint8 Rte_Irv_kvo_SBTLwiRte_LinTp_Client_EIRV_LinTp_Client_Status = 1u;

Std_ReturnType Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_LinTp_CommunicationAllowed_AllowCommunication(uint8 d) {
  g_calls.push_back("allow=" + std::to_string(d));
  return E_NOT_OK;  // the client does not judge by it
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_MRF_LinSM_SchedTable_MRF(uint8 d) {
  g_calls.push_back("mrf=" + std::to_string(d));
  return E_NOT_OK;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_SRF_LinSM_SchedTable_SRF(uint8 d) {
  g_calls.push_back("srf=" + std::to_string(d));
  return E_NOT_OK;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Resp_User_Resp(const uint8* data) {
  std::memcpy(g_response, data, sizeof g_response);
  ++g_responses;
  return E_OK;
}
void kvo_SBTLwiRte_ClearBuffer(uint8* b, uint8 n) { std::memset(b, 0, n); }

Std_ReturnType PduR_CDDtoLinTPTransmit(PduIdType id, const PduInfoType* info) {
  g_txId = id;
  g_txSdu.assign(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  g_calls.push_back("transmit id=" + std::to_string(id) + " len=" + std::to_string(info->SduLength));
  return E_OK;
}
void CDDtoLinTP_TxDataByte_Info_Appl(PduInfoType Data_Tx_Info) {
  g_txInfo = Data_Tx_Info;
  g_calls.push_back("txdata len=" + std::to_string(Data_Tx_Info.SduLength));
}
void CDDtoLinTP_RxIndication_Notify_Appl(uint8* id, uint8* result) {
  *id = g_lastId;
  *result = g_lastResult;
  g_calls.push_back("rxnotify");
}
void CDDtoLinTP_TxConfirmation_Notify_Appl(uint8* id, uint8* result) {
  *id = g_lastId;
  *result = g_lastResult;
  g_calls.push_back("txnotify");
}
void CDDtoLinTP_RxDataByte_Info_Appl(int* area) {
  g_calls.push_back(reinterpret_cast<uint8*>(area) == Data_Appl_Array2Pdur ? "rxarea=Array2Pdur" : "rxarea=?");
}
}  // extern "C"

namespace {

const uint8 kStartArray2Pdur[12] = {0, 10};
const uint8 kStartTx[12] = {0, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

class LinTpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_responses = 0;
    g_lastId = 0u;
    g_lastResult = 0u;
    g_txInfo = {nullptr, 0u};
    g_txId = 0xFFFFu;
    g_txSdu.clear();
    std::memcpy(Data_Appl_Array2Pdur, kStartArray2Pdur, 12);
    std::memcpy(Data_Tx_Appl_Array, kStartTx, 12);
    Status_Appl = 0x77u;
  }
  // The error flag of the response; the rest must be zero.
  uint8 Run(std::vector<uint8> pocket) {
    pocket.resize(SBTLWIRTE_POCKET_SIZE, 0xCCu);
    g_responses = 0;
    Rte_Irv_kvo_SBTLwiRte_LinTp_Client_EIRV_LinTp_Client_Status = 0x55u;
    RE_kvo_SBTLwiRte_LinTp_Client_Support(pocket.data());
    EXPECT_EQ(g_responses, 1);
    for (uint8 i = 1u; i < SBTLWIRTE_POCKET_SIZE; ++i) EXPECT_EQ(g_response[i], 0u) << int(i);
    EXPECT_EQ(Rte_Irv_kvo_SBTLwiRte_LinTp_Client_EIRV_LinTp_Client_Status, g_response[0]);
    return g_response[0];
  }
};

TEST_F(LinTpClientTest, SubCommands) {
  struct Case {
    const char* what;
    std::vector<uint8> pocket;
    uint8 lastResult;  // what the upper layer recorded last
    uint8 error;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"5 for network 3", {5, 3, 1}, 0, 0, {"allow=1"}},
      {"5 for another network", {5, 4, 1}, 0, 1, {}},
      {"6 MRF", {6, 9, 2}, 0, 0, {"mrf=2"}},
      {"6 SRF", {6, 10, 3}, 0, 0, {"srf=3"}},
      {"6 another table", {6, 11, 3}, 0, 1, {}},
      {"7 records and transmits, error flag kept", {7}, 0, 1, {"txdata len=10", "transmit id=0 len=10"}},
      {"8 received ok", {8}, 0, 0, {"rxarea=Array2Pdur", "rxnotify"}},
      {"8 received failed", {8}, 1, 1, {"rxarea=Array2Pdur", "rxnotify"}},
      {"11 short transmission, confirmation ok", {11}, 0, 0, {"txdata len=6", "transmit id=0 len=5", "txnotify"}},
      {"11 confirmation failed", {11}, 1, 1, {"txdata len=6", "transmit id=0 len=5", "txnotify"}},
      {"12 confirmation ok", {12}, 0, 0, {"txnotify"}},
      {"12 confirmation failed", {12}, 3, 1, {"txnotify"}},
      {"0 is not served", {0, 3, 1}, 0, 1, {}},
      {"9 is not served", {9, 9, 1}, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_lastResult = c.lastResult;
    EXPECT_EQ(Run(c.pocket), c.error);
    EXPECT_EQ(g_calls, c.calls);
  }
}

TEST_F(LinTpClientTest, TransmitDataStaysValidAfterTheRequest) {
  // 7: the data from byte 2 of the transmit array, its ten bytes at most
  // (its length byte says 10, one more would read past the array).
  Run({7});
  const uint8* recorded = g_txInfo.SduDataPtr;
  ASSERT_EQ(recorded, &Data_Tx_Appl_Array[2]);
  EXPECT_EQ(g_txInfo.SduLength, 10u);
  EXPECT_EQ(Data_st_ptr_Zuru_local.SduDataPtr, recorded);
  EXPECT_EQ(Bytes(recorded, 10), "0,1,2,3,4,5,6,7,8,9");
  EXPECT_EQ(g_txSdu, std::vector<uint8>(10, 0u));  // the router's SDU: the request array from byte 2

  // 11 changes the arrays for good: the short request, then a 7 sends the
  // same short request with the length byte 5 + 1.
  Run({11});
  EXPECT_EQ(Bytes(Data_Appl_Array2Pdur, 2), "0,5");
  EXPECT_EQ(Bytes(Data_Tx_Appl_Array, 12), "0,5,0,1,2,3,4,5,6,7,8,9");
  EXPECT_EQ(g_txInfo.SduLength, 6u);
  g_calls.clear();
  Run({7});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"txdata len=6", "transmit id=0 len=5"}));
  // The recorded data lies in the client's static arrays, not in the
  // runnable's frame: the transport may copy it after the runnable returned.
  EXPECT_EQ(g_txInfo.SduDataPtr, &Data_Tx_Appl_Array[2]);
  EXPECT_EQ(Bytes(g_txInfo.SduDataPtr, g_txInfo.SduLength), "0,1,2,3,4,5");
}

TEST(LinTpComponent, RunnablesHandTheirArrayOnAndFetchTheLastResult) {
  uint8 request[12] = {3, 4, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  g_calls.clear();
  RE_Rte_SBTLwiRte_CddToLinTp_Transmit(request);
  EXPECT_EQ(g_txId, 3u);
  EXPECT_EQ(g_txSdu, (std::vector<uint8>{0xA1, 0xA2, 0xA3, 0xA4}));
  g_lastId = 3u;
  g_lastResult = 2u;
  uint8 status = 0xEEu;
  RE_Rte_SBTLwiRte_CddToLinTp_RxIndication(&status);
  EXPECT_EQ(status, 2u);
  g_lastResult = 0u;
  RE_Rte_SBTLwiRte_CddToLinTp_TxConfirmation(&status);
  EXPECT_EQ(status, 0u);
  RE_Rte_SBTLwiRte_CddToLinTp_Recieve(Data_Appl_Array2Pdur);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"transmit id=3 len=4", "rxnotify", "txnotify", "rxarea=Array2Pdur"}));
}

}  // namespace
