// The large-data communication: every service's checks in their order as
// one table, the callbacks each PDU reaches, and the transmit ids through
// the real router to the lower modules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ComFakes.h"
#include "LdCom.h"
#include "PduR.h"
#include "PduR_Cfg.h"
#include "TestLayer.h"

void SetCanIfTransmitResult(Std_ReturnType r);

namespace {

constexpr int kNoResult = -1;

// The test layer's callbacks, recorded with the fakes' calls: the result
// code or length as id, the PDU info as passed.
BufReq_ReturnType g_bufreq = BUFREQ_OK;

}  // namespace

extern "C" {
void Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx(void) {
  comfake::RecordExternal(__func__, 0u, nullptr);
}
void Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(const PduInfoType* info) {
  comfake::RecordExternal(__func__, 0u, info);
}
void Rte_LdComCbkRxIndication_IC_Pilot_UC2_00(const PduInfoType* info) { comfake::RecordExternal(__func__, 0u, info); }
void Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6(const PduInfoType* info) {
  comfake::RecordExternal(__func__, 0u, info);
}
BufReq_ReturnType Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx(PduInfoType* info, RetryInfoType* retry,
                                                              PduLengthType* available) {
  comfake::RecordExternal(__func__, retry == nullptr ? 0u : 1u, info);
  *available = 7u;
  return g_bufreq;
}
void Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx(Std_ReturnType result) {
  comfake::RecordExternal(__func__, result, nullptr);
}
BufReq_ReturnType Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(PduInfoType* info, PduLengthType length,
                                                                    PduLengthType* size) {
  comfake::RecordExternal(__func__, length, info);
  *size = length;
  return g_bufreq;
}
BufReq_ReturnType Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(PduInfoType* info, PduLengthType* size) {
  comfake::RecordExternal(__func__, 0u, info);
  *size = 0u;
  return g_bufreq;
}
void Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx(Std_ReturnType result) {
  comfake::RecordExternal(__func__, result, nullptr);
}
}

namespace {

using Det = comfake::Det;
Det Error(uint8 service, uint8 error) { return {LDCOM_MODULE_ID, LDCOM_INSTANCE_ID, service, error}; }

class LdComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comfake::Reset();
    g_bufreq = BUFREQ_OK;
    SetCanIfTransmitResult(E_OK);
    PduR_State = PDUR_UNINIT;
    PduR_Init(nullptr);
    LdCom_Init(nullptr);
    comfake::Reset();
  }
  void TearDown() override { LdCom_DeInit(); }

  uint8 data_[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PduInfoType info_{data_, 8u};
  PduLengthType size_ = 0u;
  RetryInfoType retry_{};
};

// One row per call: the result (or none), the error reported (if any) and the
// one call made (module or callback, with its id or result code).
struct Case {
  const char* what;
  std::function<int()> call;
  int result;
  std::vector<Det> dets;
  std::vector<std::pair<std::string, uint32_t>> calls;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    comfake::Reset();
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(comfake::Dets(), c.dets) << c.what;
    std::vector<std::pair<std::string, uint32_t>> calls;
    for (const auto& call : comfake::Calls()) calls.emplace_back(call.fn, call.id);
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

template <typename F>
std::function<int()> Void(F f) {
  return [f] {
    f();
    return kNoResult;
  };
}

// Every service before the initialisation and after the de-initialisation:
// error 2, nothing called; the two with a Std_ReturnType answer 2.
TEST_F(LdComTest, EveryServiceRefusesWhileUninitialised) {
  auto cases = [this] {
    return std::vector<Case>{
        {"Transmit", [this] { return LdCom_Transmit(17, &info_); }, 2, {Error(0x05, 2)}, {}},
        {"TriggerTransmit", [this] { return LdCom_TriggerTransmit(0, &info_); }, 2, {Error(0x41, 2)}, {}},
        {"TxConfirmation", Void([] { LdCom_TxConfirmation(17); }), kNoResult, {Error(0x40, 2)}, {}},
        {"RxIndication", Void([this] { LdCom_RxIndication(2, &info_); }), kNoResult, {Error(0x42, 2)}, {}},
        {"CopyTxData", [this] { return LdCom_CopyTxData(18, &info_, &retry_, &size_); }, BUFREQ_E_NOT_OK,
         {Error(0x43, 2)}, {}},
        {"CopyRxData", [this] { return LdCom_CopyRxData(0, &info_, &size_); }, BUFREQ_E_NOT_OK, {Error(0x44, 2)}, {}},
        {"TpRxIndication", Void([] { LdCom_TpRxIndication(0, E_OK); }), kNoResult, {Error(0x45, 2)}, {}},
        {"StartOfReception", [this] { return LdCom_StartOfReception(0, &info_, 8, &size_); }, BUFREQ_E_NOT_OK,
         {Error(0x46, 2)}, {}},
        {"TpTxConfirmation", Void([] { LdCom_TpTxConfirmation(18, E_OK); }), kNoResult, {Error(0x48, 2)}, {}},
    };
  };
  LdCom_DeInit();
  RunCases(cases());
  LdCom_Init(nullptr);
  comfake::Reset();
  EXPECT_EQ(LdCom_Transmit(17, &info_), E_OK);  // accepted in between
  LdCom_DeInit();
  RunCases(cases());
}

// The checks of the initialised module in their order, and what a call that
// passes them reaches.
TEST_F(LdComTest, ChecksInOrderThenOneCall) {
  PduInfoType* none = nullptr;
  RunCases({
      // Transmit: the id first (error 5), then the pointer; ids compare in
      // all 16 bits (0x0111 would be 17 if cut to the 8-bit count).
      {"Transmit 19", [this] { return LdCom_Transmit(19, &info_); }, E_NOT_OK, {Error(0x05, 5)}, {}},
      {"Transmit 0x0111", [this] { return LdCom_Transmit(0x0111, &info_); }, E_NOT_OK, {Error(0x05, 5)}, {}},
      {"Transmit 19 null", [] { return LdCom_Transmit(19, nullptr); }, E_NOT_OK, {Error(0x05, 5)}, {}},
      {"Transmit null", [] { return LdCom_Transmit(17, nullptr); }, E_NOT_OK, {Error(0x05, 3)}, {}},
      // Transmit hands every id to the router under its own id, the transport
      // PDU 18 included; the router picks the lower module.
      {"Transmit 0", [this] { return LdCom_Transmit(0, &info_); }, E_OK, {}, {{"SoAd_IfTransmit", 41}}},
      {"Transmit 8", [this] { return LdCom_Transmit(8, &info_); }, E_OK, {}, {{"SoAd_IfTransmit", 39}}},
      {"Transmit 15", [this] { return LdCom_Transmit(15, &info_); }, E_OK, {}, {{"SoAd_IfTransmit", 38}}},
      {"Transmit 16", [this] { return LdCom_Transmit(16, &info_); }, E_OK, {}, {{"CanIf_Transmit", 36}}},
      {"Transmit 17", [this] { return LdCom_Transmit(17, &info_); }, E_OK, {}, {{"CanIf_Transmit", 25}}},
      {"Transmit 18", [this] { return LdCom_Transmit(18, &info_); }, E_OK, {}, {{"CanTp_Transmit", 3}}},
      // TxConfirmation: range and kind are one error 4.
      {"TxConfirmation 19", Void([] { LdCom_TxConfirmation(19); }), kNoResult, {Error(0x40, 4)}, {}},
      {"TxConfirmation 0x0111", Void([] { LdCom_TxConfirmation(0x0111); }), kNoResult, {Error(0x40, 4)}, {}},
      {"TxConfirmation 18 (transport)", Void([] { LdCom_TxConfirmation(18); }), kNoResult, {Error(0x40, 4)}, {}},
      {"TxConfirmation 5 (no callback)", Void([] { LdCom_TxConfirmation(5); }), kNoResult, {}, {}},
      {"TxConfirmation 17", Void([] { LdCom_TxConfirmation(17); }), kNoResult, {},
       {{"Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx", 0}}},
      // TriggerTransmit: id and kind, then the pointer; no PDU has a callback.
      {"TriggerTransmit 18", [this] { return LdCom_TriggerTransmit(18, &info_); }, E_NOT_OK, {Error(0x41, 4)}, {}},
      {"TriggerTransmit 19 null", [none] { return LdCom_TriggerTransmit(19, none); }, E_NOT_OK,
       {Error(0x41, 4)}, {}},
      {"TriggerTransmit null", [none] { return LdCom_TriggerTransmit(3, none); }, E_NOT_OK, {Error(0x41, 3)}, {}},
      {"TriggerTransmit 3", [this] { return LdCom_TriggerTransmit(3, &info_); }, E_NOT_OK, {}, {}},
      {"TriggerTransmit 17", [this] { return LdCom_TriggerTransmit(17, &info_); }, E_NOT_OK, {}, {}},
      // RxIndication: interface receive ids 0-2.
      {"RxIndication 3", Void([this] { LdCom_RxIndication(3, &info_); }), kNoResult, {Error(0x42, 4)}, {}},
      {"RxIndication 0x0102", Void([this] { LdCom_RxIndication(0x0102, &info_); }), kNoResult,
       {Error(0x42, 4)}, {}},
      {"RxIndication null", Void([] { LdCom_RxIndication(2, nullptr); }), kNoResult, {Error(0x42, 3)}, {}},
      {"RxIndication 0", Void([this] { LdCom_RxIndication(0, &info_); }), kNoResult, {},
       {{"Rte_LdComCbkRxIndication_IC_Pilot_UC2_00", 0}}},
      {"RxIndication 1", Void([this] { LdCom_RxIndication(1, &info_); }), kNoResult, {},
       {{"Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6", 0}}},
      {"RxIndication 2", Void([this] { LdCom_RxIndication(2, &info_); }), kNoResult, {},
       {{"Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx", 0}}},
      // CopyTxData: id and kind, then both pointers; the retry may be null.
      {"CopyTxData 17", [this] { return LdCom_CopyTxData(17, &info_, &retry_, &size_); }, BUFREQ_E_NOT_OK,
       {Error(0x43, 4)}, {}},
      {"CopyTxData null info", [this] { return LdCom_CopyTxData(18, nullptr, &retry_, &size_); }, BUFREQ_E_NOT_OK,
       {Error(0x43, 3)}, {}},
      {"CopyTxData null size", [this] { return LdCom_CopyTxData(18, &info_, &retry_, nullptr); }, BUFREQ_E_NOT_OK,
       {Error(0x43, 3)}, {}},
      {"CopyTxData null retry", [this] { return LdCom_CopyTxData(18, &info_, nullptr, &size_); }, BUFREQ_OK, {},
       {{"Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx", 0}}},
      {"CopyTxData", [this] { return LdCom_CopyTxData(18, &info_, &retry_, &size_); }, BUFREQ_OK, {},
       {{"Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx", 1}}},
      // TpTxConfirmation: the transport PDU only.
      {"TpTxConfirmation 0", Void([] { LdCom_TpTxConfirmation(0, E_OK); }), kNoResult, {Error(0x48, 4)}, {}},
      {"TpTxConfirmation 19", Void([] { LdCom_TpTxConfirmation(19, E_OK); }), kNoResult, {Error(0x48, 4)}, {}},
      {"TpTxConfirmation 18", Void([] { LdCom_TpTxConfirmation(18, E_NOT_OK); }), kNoResult, {},
       {{"Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx", E_NOT_OK}}},
      // The transport receptions: id 0 only; a start without PDU info is refused.
      {"StartOfReception 1", [this] { return LdCom_StartOfReception(1, &info_, 8, &size_); }, BUFREQ_E_NOT_OK,
       {Error(0x46, 4)}, {}},
      {"StartOfReception null info", [this] { return LdCom_StartOfReception(0, nullptr, 8, &size_); },
       BUFREQ_E_NOT_OK, {Error(0x46, 3)}, {}},
      {"StartOfReception null size", [this] { return LdCom_StartOfReception(0, &info_, 8, nullptr); },
       BUFREQ_E_NOT_OK, {Error(0x46, 3)}, {}},
      {"StartOfReception", [this] { return LdCom_StartOfReception(0, &info_, 40, &size_); }, BUFREQ_OK, {},
       {{"Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx", 40}}},
      {"CopyRxData 1", [this] { return LdCom_CopyRxData(1, &info_, &size_); }, BUFREQ_E_NOT_OK, {Error(0x44, 4)}, {}},
      {"CopyRxData null size", [this] { return LdCom_CopyRxData(0, &info_, nullptr); }, BUFREQ_E_NOT_OK,
       {Error(0x44, 3)}, {}},
      {"CopyRxData", [this] { return LdCom_CopyRxData(0, &info_, &size_); }, BUFREQ_OK, {},
       {{"Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx", 0}}},
      {"TpRxIndication 1", Void([] { LdCom_TpRxIndication(1, E_OK); }), kNoResult, {Error(0x45, 4)}, {}},
      {"TpRxIndication 0", Void([] { LdCom_TpRxIndication(0, E_NOT_OK); }), kNoResult, {},
       {{"Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx", E_NOT_OK}}},
  });
}

// What passes through is passed unchanged: the PDU info pointer both ways,
// the lower module's refusal and the callback's buffer answer.
TEST_F(LdComTest, PassesPointersAndAnswersThrough) {
  comfake::SetResult("SoAd_IfTransmit", E_NOT_OK);
  EXPECT_EQ(LdCom_Transmit(8, &info_), E_NOT_OK);
  ASSERT_EQ(comfake::Calls().size(), 1u);
  EXPECT_EQ(comfake::Calls()[0].ptr, &info_);
  EXPECT_EQ(comfake::Calls()[0].data, std::vector<uint8>(data_, data_ + 8));

  comfake::Reset();
  LdCom_RxIndication(2, &info_);
  ASSERT_EQ(comfake::Calls().size(), 1u);
  EXPECT_EQ(comfake::Calls()[0].ptr, &info_);

  for (BufReq_ReturnType answer : {BUFREQ_E_BUSY, BUFREQ_E_OVFL}) {
    g_bufreq = answer;
    EXPECT_EQ(LdCom_CopyTxData(18, &info_, nullptr, &size_), answer);
    EXPECT_EQ(size_, 7u);
    EXPECT_EQ(LdCom_StartOfReception(0, &info_, 33, &size_), answer);
    EXPECT_EQ(size_, 33u);
  }
}

// The router's receptions and confirmations reach the callbacks of the PDUs
// their rows name.
TEST_F(LdComTest, RouterRowsReachTheirCallbacks) {
  PduR_CanIfRxIndication(65, &info_);
  PduR_SoAdIfRxIndication(14, &info_);
  PduR_SoAdIfRxIndication(24, &info_);
  PduR_CanIfTxConfirmation(57);
  PduR_CanIfTxConfirmation(41);  // PDU 16: no callback
  EXPECT_EQ(comfake::Names(), (std::vector<std::string>{"Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx",
                                                        "Rte_LdComCbkRxIndication_IC_Pilot_UC2_00",
                                                        "Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6",
                                                        "Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx"}));
  EXPECT_TRUE(comfake::Dets().empty());
}

}  // namespace
