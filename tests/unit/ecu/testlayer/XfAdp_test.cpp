// The transformer adapters and test components against recording fakes of
// the transformers, Com, LdCom and the RTE's ports: which stage stops a
// chain, what each chain records as its last error, what is sent or written,
// and the UC2_00 chain's refusal of a PDU that does not fit its copy.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Com.h"
#include "LdCom.h"
#include "Rte_ClientServer.h"
#include "Rte_Ports.h"
#include "TestLayer.h"
#include "Xfrm_Cfg.h"
#include "kvo_XfAdp.h"

namespace {

// Results the fakes answer, by function; everything else answers 0.
std::map<std::string, uint8> g_results;
// Looks the name up with find rather than operator[], so asking never adds an entry; a function
// that a test has not configured answers 0, which the adapters take as success.
uint8 ResultOf(const char* name) {
  const auto it = g_results.find(name);
  return it == g_results.end() ? 0u : it->second;
}
// Call log in order of execution. The transformers, the Com reception and the time query append to
// it, while the port reads do not, so a failed read leaves no trace here.
std::vector<std::string> g_calls;
// What went out: Com groups, LdCom PDUs, RTE writes.
struct Sent {
  std::string what;
  std::vector<uint8> bytes;
};
// Kept in sending order, because the component tests compare the echoed record and the response
// code that follows it as one sequence.
std::vector<Sent> g_sent;
// Length handed to the end-to-end check on reception, written by both inverse E2E fakes; it shows
// whether an adapter shortened the PDU before the check.
uint16 g_checkInputLength = 0u;
// Length handed to the SOME/IP deserialiser, written by both the UC2_00 and the Prof6 fake.
uint16 g_deserialisedLength = 0u;

// Takes the object representation, padding included, so T must be trivially copyable and two
// records match only if every byte does.
template <typename T>
std::vector<uint8> BytesOf(const T& v) {
  const auto* p = reinterpret_cast<const uint8*>(&v);
  return {p, p + sizeof v};
}

// Records that the component read fakes deliver. SetUp does not reset them, so a test fills the
// one it needs before running the component.
REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl g_rxProf2;
REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o g_rxUc2;
REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf g_rxProf6;

Rte_TransformerError Err(uint8 code, uint8 cls) { return {code, cls}; }
// The record is a plain struct without a comparison of its own; both code and class have to match,
// so an equal code from another transformer class still counts as different.
bool operator==(const Rte_TransformerError& a, const Rte_TransformerError& b) {
  return a.errorCode == b.errorCode && a.transformerClass == b.transformerClass;
}

}  // namespace

extern "C" {
// Transformers: each records its call and answers its configured result; a
// successful one fills what the next stage reads.
uint8 ComXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(uint8* buffer, uint16* length,
                                                               const REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl*) {
  g_calls.emplace_back("ComXf");
  // Eight payload bytes; the E2E stage puts two in front, giving the 10 bytes that the Com send
  // fake copies.
  std::memset(buffer, 0x11, 8);
  *length = 8u;
  return ResultOf("ComXf");
}
uint8 E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(uint8* buffer, uint16* length, const uint8* in,
                                                               uint16 inLength) {
  g_calls.emplace_back("E2EXf");
  buffer[0] = 0xC0u;
  // Leaves two bytes of header room ahead of the payload: an input of 8 bytes gives a length of
  // 10. Only the first header byte is given a value.
  std::memcpy(buffer + 2, in, inLength);
  *length = static_cast<uint16>(inLength + 2u);
  return ResultOf("E2EXf");
}
uint8 E2EXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(uint8* buffer, uint16* length, const uint8* in,
                                                                uint16 inLength) {
  g_calls.emplace_back("E2EXf_Inv");
  g_checkInputLength = inLength;
  // Skips the two header bytes and copies a fixed 8, whatever inLength says, so the input must
  // hold at least 10 bytes, which is what the Com receive fake fills.
  std::memcpy(buffer, in + 2, 8);
  *length = 8u;
  return ResultOf("E2EXf_Inv");
}
uint8 ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(const uint8*, uint16,
                                                                REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* rec) {
  g_calls.emplace_back("ComXf_Inv");
  // Sets one field only; the rest of the record stays as the adapter passed it in.
  rec->Generic_Signal21 = 0x21u;
  return ResultOf("ComXf_Inv");
}
uint8 SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(uint8* buffer, uint16* length,
                                        const REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o*) {
  g_calls.emplace_back("SomeIpXf_UC2");
  // The UC2_00 send test expects exactly these 26 bytes in the transmitted PDU.
  std::memset(buffer, 0x22, 26);
  *length = 26u;
  return ResultOf("SomeIpXf_UC2");
}
uint8 SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(uint8* buffer, uint16* length,
                                           const REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf*) {
  g_calls.emplace_back("SomeIpXf_P6");
  std::memset(buffer, 0x66, 16);
  *length = 16u;
  return ResultOf("SomeIpXf_P6");
}
uint8 E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6(uint8* buffer, uint16* length, const uint8* in, uint16 inLength) {
  g_calls.emplace_back("E2EXf_P6");
  // Payload goes behind a five-byte header whose bytes are left unset: 16 serialised bytes become
  // a PDU of 21.
  std::memcpy(buffer + 5, in, inLength);
  *length = static_cast<uint16>(inLength + 5u);
  return ResultOf("E2EXf_P6");
}
uint8 E2EXf_Inv_LdCom_IC_Pilot_UC4_Prof6(uint8* buffer, uint16* length, const uint8* in, uint16 inLength) {
  g_calls.emplace_back("E2EXf_Inv_P6");
  g_checkInputLength = inLength;
  // The subtraction is guarded because an input shorter than the header would wrap: 3 - 5 cast to
  // uint16 is 65534. Five bytes or fewer give an output of 0, and 21 give 16. There is no upper
  // limit here, so the adapter has to cap inLength to what its buffer holds.
  const uint16 out = inLength > 5u ? static_cast<uint16>(inLength - 5u) : 0u;
  std::memcpy(buffer, in + 5, out);
  *length = out;
  return ResultOf("E2EXf_Inv_P6");
}
uint8 SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(const uint8*, uint16 length, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf*) {
  g_calls.emplace_back("SomeIpXf_Inv_P6");
  g_deserialisedLength = length;
  return ResultOf("SomeIpXf_Inv_P6");
}
uint8 SomeIpXf_Inv_LdCom_IC_Pilot_UC2_00(const uint8* buffer, uint16 length,
                                         REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o* rec) {
  g_calls.emplace_back("SomeIpXf_Inv_UC2");
  g_deserialisedLength = length;
  // Decodes the first two bytes as little-endian, so at least two must be readable; 0xAB 0xAB
  // gives 0xABAB.
  rec->Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = static_cast<uint16>(buffer[0] | (buffer[1] << 8));
  return ResultOf("SomeIpXf_Inv_UC2");
}
// Does a real copy, since the deserialiser fake reads the bytes that the adapter has copied. It is
// not logged, so an empty g_calls says nothing about copying.
void* kvo_Xfrm_MemCopy(void* d, const void* s, uint32 n) { return std::memcpy(d, s, n); }

uint8 Com_SendSignalGroupArray(Com_SignalGroupIdType id, const uint8* data) {
  // The interface carries no length, so the fake takes 10 bytes, matching the 8 + 2 of the Prof2
  // transformers. The group id goes into the label, so a send to the wrong group fails the
  // comparison of names.
  g_sent.push_back({"Com group " + std::to_string(id), {data, data + 10}});
  return E_OK;
}
uint8 Com_ReceiveSignalGroupArray(Com_SignalGroupIdType id, uint8* data) {
  g_calls.emplace_back("Com receive " + std::to_string(id));
  // The buffer is filled even when a failure is configured, so an adapter that ignored the result
  // would carry on with plausible data and be noticed.
  std::memset(data, 0x33, 10);
  return ResultOf("ComReceive");
}
Std_ReturnType LdCom_Transmit(PduIdType id, const PduInfoType* pdu) {
  // Copies the bytes during the call, so the record stays valid after the adapter's buffer is
  // gone. SduLength sets the number of bytes copied.
  g_sent.push_back({"LdCom " + std::to_string(id), {pdu->SduDataPtr, pdu->SduDataPtr + pdu->SduLength}});
  return E_OK;
}

// Defines a port read that always delivers the record and then answers the configured result, so a
// caller that ignores a failure still gets data. The key given as result separates "Read", used by
// the adapters, from "ComponentRead", used by the components, so one side can fail alone.
#define FAKE_READ(service, rec, type, result) \
  Std_ReturnType service(type* data) {        \
    *data = rec;                              \
    return ResultOf(result);                  \
  }
FAKE_READ(Rte_Read_kvo_ComXfAdp_RP_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2,
          REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl{}, REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl,
          "Read")
FAKE_READ(Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,
          REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o{}, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o, "Read")
FAKE_READ(Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,
          REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf{}, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf, "Read")
FAKE_READ(Rte_Read_SWC_End2End_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2, g_rxProf2,
          REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl, "ComponentRead")
FAKE_READ(Rte_Read_SWC_SomeIP_SR_Srlzd_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd, g_rxUc2,
          REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o, "ComponentRead")
FAKE_READ(Rte_Read_SWC_End2End_Prof6_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd, g_rxProf6,
          REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf, "ComponentRead")
#undef FAKE_READ

#define FAKE_WRITE(service, type, what)                 \
  Std_ReturnType service(const type* data) {            \
    g_sent.push_back({what, BytesOf(*data)});           \
    return RTE_E_OK;                                    \
  }
FAKE_WRITE(Rte_Write_kvo_ComXfAdp_PP_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_IC_Pilot_UC4_Prof2,
           REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl, "Rx Prof2")
FAKE_WRITE(Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd,
           REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o, "Rx UC2_00")
FAKE_WRITE(Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd,
           REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf, "Rx Prof6")
FAKE_WRITE(Rte_Write_SWC_End2End_P_G_Eth_Pilot_UC4_Prof2_G_Eth_Pilot_UC4_Prof2,
           REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl, "Tx Prof2")
FAKE_WRITE(Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,
           REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o, "Tx UC2_00")
FAKE_WRITE(Rte_Write_SWC_End2End_Prof6_P_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,
           REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf, "Tx Prof6")
#undef FAKE_WRITE
#define FAKE_RESPONSE(service, what)          \
  Std_ReturnType service(uint8 code) {        \
    g_sent.push_back({what, {code}});         \
    return RTE_E_OK;                          \
  }
FAKE_RESPONSE(Rte_Write_SWC_End2End_P_G_Eth_RTE_Resp_Prof2_G_Eth_RTE_Resp_Prof2, "signal 252")
FAKE_RESPONSE(Rte_Write_SWC_End2End_Prof6_P_G_Eth_RTE_Resp_Prof6_G_Eth_RTE_Resp_Prof6, "signal 254")
FAKE_RESPONSE(Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_RTE_Resp_SomeIp_SR_G_Eth_RTE_Resp_SomeIP_SR, "signal 255")
#undef FAKE_RESPONSE
Std_ReturnType Rte_Write_SWC_GlobalTimeSync_P_GTS_Appl_Test_Sig1_GTS_Appl_Test_Sig1(uint32) {
  // Logged without bytes, since the test only asks whether the signal was written at all.
  g_sent.push_back({"signal 196", {}});
  return RTE_E_OK;
}
Std_ReturnType Rte_Write_SWC_GlobalTimeSync_P_GTS_Appl_Test_Sig2_GTS_Appl_Test_Sig2(uint32) {
  g_sent.push_back({"signal 197", {}});
  return RTE_E_OK;
}
Std_ReturnType Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(StbM_TimeStampType*, StbM_UserDataType*) {
  g_calls.emplace_back("GetCurrentTime");
  // The time query always fails here, and the component is expected to write neither of its two
  // signals after that.
  return RTE_E_UNCONNECTED;
}
}  // extern "C"

namespace {

// Runs on the globals the extern "C" fakes share, because C callbacks have no object to carry
// state.
class XfAdpTest : public ::testing::Test {
 protected:
  // Clears what the fakes remember and their configured results, but neither the adapters' error
  // records nor the g_rx records. Tests also call it between iterations, so each case starts with
  // empty logs.
  void SetUp() override {
    g_results.clear();
    g_calls.clear();
    g_sent.clear();
    g_checkInputLength = 0u;
    g_deserialisedLength = 0u;
  }
  // Reduces the log to its labels, so that order, number and destination can be compared in one
  // expression.
  static std::vector<std::string> SentWhat() {
    std::vector<std::string> out;
    for (const Sent& s : g_sent) out.push_back(s.what);
    return out;
  }
};

// One table for the four chains that run transformers in two stages:
// what the first and second stage answer, whether the chain's output went
// out, and the error it records.
struct ChainCase {
  const char* chain;
  void (*run)();
  // This and stage2 are keys into g_results and must be spelt as the fakes pass them to ResultOf;
  // a misspelt key would leave the stage answering 0.
  const char* stage1;
  const char* stage2;
  const char* output;
  // Points at the adapter's own global error record, which the loop presets before the run and
  // reads afterwards.
  Rte_TransformerError* record;
  uint8 result1;
  uint8 result2;
  bool sent;
  Rte_TransformerError error;
};

// The array is static so that the pointer in the PDU outlives the lambda. Its 21 bytes are the
// five-byte header plus 16 of payload, the largest input the Prof6 chain passes on whole.
const PduInfoType kProf6Pdu = [] {
  static uint8 data[21] = {};
  return PduInfoType{data, sizeof data};
}();
// Gives the callback the parameterless signature that ChainCase::run needs.
void RunProf6Rx() { RE_SomeIpXfAdp_IC_Pilot_UC4_Prof6_Srlzd_Cbk(&kProf6Pdu); }

// Runs four outcomes on each of four chains. An E2E result of 0x05 is soft: it is recorded and the
// data still goes out. An E2E result of 0xFF and a serialiser or deserialiser result of 0x89 stop
// the chain. The class recorded beside the code tells the stages apart: 1 for serialising, 2 for
// end-to-end.
TEST_F(XfAdpTest, ChainsStopOnHardOrSerialiserErrorsAndRecordTheLast) {
  const ChainCase sendProf2{"send Prof2", RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf, "ComXf", "E2EXf",
                            "Com group 35", &G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_XfrmErr_st};
  const ChainCase sendProf6{"send Prof6", RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd, "SomeIpXf_P6", "E2EXf_P6",
                            "LdCom 8", &G_Eth_Pilot_UC4_Prof6_Srlzd_XfrmErr_st};
  const ChainCase recvProf2{"receive Prof2", RE_ComXfAdp_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_Cbk, "E2EXf_Inv",
                            "ComXf_Inv", "Rx Prof2", &IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st};
  const ChainCase recvProf6{"receive Prof6", RunProf6Rx, "E2EXf_Inv_P6", "SomeIpXf_Inv_P6", "Rx Prof6",
                            &IC_Pilot_UC4_Prof6_Srlzd_XfrmErr_st};
  struct Outcome {
    uint8 r1, r2;
    bool sent;
    Rte_TransformerError error;
  };
  // Send chains: serialiser first, end-to-end second.
  const std::vector<Outcome> sendOutcomes = {
      {0u, 0u, true, Err(0u, 0u)},      {0x89u, 0u, false, Err(0x89u, 1u)},
      {0u, 0x05u, true, Err(0x05u, 2u)}, {0u, 0xFFu, false, Err(0xFFu, 2u)},
  };
  // Receive chains: end-to-end first, deserialiser second; a soft check
  // error is kept even when deserialising succeeds.
  const std::vector<Outcome> recvOutcomes = {
      {0u, 0u, true, Err(0u, 0u)},        {0x05u, 0u, true, Err(0x05u, 2u)},
      {0xFFu, 0u, false, Err(0xFFu, 2u)}, {0x05u, 0x89u, false, Err(0x89u, 1u)},
  };
  for (const auto& [c, outcomes] : {std::pair{sendProf2, sendOutcomes}, std::pair{sendProf6, sendOutcomes},
                                    std::pair{recvProf2, recvOutcomes}, std::pair{recvProf6, recvOutcomes}}) {
    for (const Outcome& o : outcomes) {
      SCOPED_TRACE(std::string(c.chain) + " " + std::to_string(o.r1) + "/" + std::to_string(o.r2));
      // Without this reset the outputs of the previous outcome would still be in g_sent and spoil
      // the comparison.
      SetUp();
      g_results[c.stage1] = o.r1;
      g_results[c.stage2] = o.r2;
      *c.record = Err(0x42u, 3u);
      c.run();
      EXPECT_EQ(SentWhat(), o.sent ? std::vector<std::string>{c.output} : std::vector<std::string>{});
      // The record was preset to 0x42 with class 3, which no outcome expects, so a match with 0/0
      // proves that the chain wrote the record even when it succeeded.
      EXPECT_TRUE(*c.record == o.error) << int(c.record->errorCode) << "/" << int(c.record->transformerClass);
    }
  }
}

// The three records start at 1/1 and must end at 0/0: a failed read or reception is no transformer
// error, yet it must not leave an old one standing.
TEST_F(XfAdpTest, FailedReadOrReceptionRecordsNoErrorAndSendsNothing) {
  g_results["Read"] = RTE_E_UNCONNECTED;
  g_results["ComReceive"] = 1u;
  G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_XfrmErr_st = Err(1u, 1u);
  G_Eth_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st = Err(1u, 1u);
  IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st = Err(1u, 1u);
  RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf();
  RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd();
  Com_cbkRxAck_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba();
  EXPECT_TRUE(g_sent.empty());
  // Comparing the whole log shows that the reception was attempted on group 33 and that no
  // transformer ran in any of the three chains.
  EXPECT_EQ(g_calls, std::vector<std::string>{"Com receive 33"});
  EXPECT_TRUE(G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_XfrmErr_st == Err(0u, 0u));
  EXPECT_TRUE(G_Eth_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st == Err(0u, 0u));
  EXPECT_TRUE(IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st == Err(0u, 0u));
}

TEST_F(XfAdpTest, Uc2_00SendsTheSerialisedBytesAsLdComPdu0) {
  RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd();
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].what, "LdCom 0");
  EXPECT_EQ(g_sent[0].bytes, std::vector<uint8>(26u, 0x22u));
  // The log is emptied so that the second run, with a failing serialiser, can be shown to transmit
  // nothing.
  g_sent.clear();
  g_results["SomeIpXf_UC2"] = 0x89u;
  RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd();
  EXPECT_TRUE(g_sent.empty());
  EXPECT_TRUE(G_Eth_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st == Err(0x89u, 1u));
}

TEST_F(XfAdpTest, Uc2_00ReceptionRefusesWhatDoesNotFitItsCopy) {
  uint8 data[40];
  std::memset(data, 0xAB, sizeof data);
  // 28 bytes is the largest PDU accepted and 29 the smallest refused, so the two cases pin the
  // limit from both sides.
  const PduInfoType fits{data, 28u};
  const PduInfoType tooLong{data, 29u};
  const PduInfoType noData{nullptr, 10u};
  Rte_LdComCbkRxIndication_IC_Pilot_UC2_00(&fits);
  EXPECT_EQ(g_deserialisedLength, 28u);
  EXPECT_EQ(SentWhat(), std::vector<std::string>{"Rx UC2_00"});
  EXPECT_TRUE(IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st == Err(0u, 0u));
  // Too long, no data pointer and no PDU at all must end alike: no transformer is called, nothing
  // is written, and the refusal is recorded as a serialiser error, 0x89 with class 1.
  for (const PduInfoType* pdu : {&tooLong, &noData, static_cast<const PduInfoType*>(nullptr)}) {
    SetUp();
    Rte_LdComCbkRxIndication_IC_Pilot_UC2_00(pdu);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(g_sent.empty());
    EXPECT_TRUE(IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st == Err(0x89u, 1u));
  }
}

// The 64-byte PDU must be cut to 21 before the check, since the check fake strips 5 bytes and
// copies the rest: 21 leaves 16, whereas 64 would write 59.
TEST_F(XfAdpTest, Prof6CheckSeesNoMoreThanItsOutputHolds) {
  uint8 data[64] = {};
  const PduInfoType pdu{data, sizeof data};
  Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6(&pdu);
  EXPECT_EQ(g_checkInputLength, 16u + 5u);
  EXPECT_EQ(g_deserialisedLength, 16u);
  // A PDU exactly at the limit passes at its full length, so the cap does not cut a byte too many.
  const PduInfoType exact{data, 21u};
  Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6(&exact);
  EXPECT_EQ(g_checkInputLength, 21u);
}

TEST_F(XfAdpTest, ComponentsEchoTheRecordAndAnswerTheErrorCode) {
  // Zeroing the whole object also settles any padding, which the byte comparison below includes.
  std::memset(&g_rxProf2, 0, sizeof g_rxProf2);
  g_rxProf2.Generic_Signal21 = 0x12u;
  g_rxProf2.SQC_IC_Pilot_UC4_Prof2 = 7u;
  IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st = Err(0x32u, 2u);
  RE_SWC_End2End_Prof2();
  ASSERT_EQ(SentWhat(), (std::vector<std::string>{"Tx Prof2", "signal 252"}));
  EXPECT_EQ(g_sent[0].bytes, BytesOf(g_rxProf2));
  // Only the error code is answered; the class stored beside it is not sent.
  EXPECT_EQ(g_sent[1].bytes, std::vector<uint8>{0x32u});

  struct Case {
    uint16 received;
    uint16 sent;
  };
  // The component adds 0x205B (8283) to the field modulo 2^16: 0 gives 0x205B, 0x1234 gives
  // 0x328F, and 65535 wraps to 8282.
  for (const Case c : {Case{0u, 0x205Bu}, Case{65535u, 8282u}, Case{0x1234u, 0x328Fu}}) {
    SetUp();
    // Fills the other fields with nonzero bytes, so that one dropped or cleared in the echo shows.
    std::memset(&g_rxUc2, 0x01, sizeof g_rxUc2);
    g_rxUc2.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = c.received;
    IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st = Err(0u, 0u);
    RE_SWC_SomeIP_SR_Srlzd();
    ASSERT_EQ(SentWhat(), (std::vector<std::string>{"Tx UC2_00", "signal 255"}));
    // The expectation is the received record with a single field replaced, so a change to any
    // other byte fails.
    REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o want = g_rxUc2;
    want.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = c.sent;
    EXPECT_EQ(g_sent[0].bytes, BytesOf(want));
    EXPECT_EQ(g_sent[1].bytes, std::vector<uint8>{0u});
  }

  SetUp();
  // Unlike UC2_00, this record must come back unchanged, with no offset added.
  g_rxProf6 = {TRUE, 8u, 0x1616u, 0x32323232u};
  IC_Pilot_UC4_Prof6_Srlzd_XfrmErr_st = Err(0x05u, 2u);
  RE_SWC_End2End_Prof6();
  ASSERT_EQ(SentWhat(), (std::vector<std::string>{"Tx Prof6", "signal 254"}));
  EXPECT_EQ(g_sent[0].bytes, BytesOf(g_rxProf6));
  EXPECT_EQ(g_sent[1].bytes, std::vector<uint8>{0x05u});

  SetUp();
  // With the time query failing, the call itself must appear in the log and signals 196 and 197
  // must not be sent.
  RE_SWC_GlobalTimeSync();
  EXPECT_EQ(g_calls, std::vector<std::string>{"GetCurrentTime"});
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(XfAdpTest, VersionInfo) {
  // Zeroed first, so the nonzero vendor, module and minor version expected below can only come
  // from the call.
  Std_VersionInfoType v{};
  kvo_E2EWP_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 176u);
  EXPECT_EQ(v.sw_major_version, 0u);
  EXPECT_EQ(v.sw_minor_version, 1u);
  EXPECT_EQ(v.sw_patch_version, 0u);
}

}  // namespace
