// The request manager: dispatch of requests to Com, the network management
// and the J1939 diagnostics by PGN, destination and node state; negative
// acknowledgements; J1939Rm_SendAck; the requests it refuses to read.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Com.h"
#include "Det.h"
#include "J1939Dcm.h"
#include "J1939Nm.h"
#include "J1939Rm.h"
#include "PduR.h"

extern "C" {
// The module's own state flag, written by SetUp so that each test can initialise the module again
// without an error report.
extern J1939Rm_ModuleStateType J1939Rm_Uninit_Flag;
}

namespace {

using Det = std::tuple<uint16, uint8, uint8, uint8>;
using Bytes = std::vector<uint8>;

std::vector<Det> g_det;
std::vector<std::string> g_calls;
std::vector<std::pair<PduIdType, Bytes>> g_sent;
Std_ReturnType g_transmitResult = E_OK;

constexpr uint8 kChannel = 8u;
constexpr uint8 kNode = 0xD4u;
constexpr uint8 kTester = 0x10u;

// Used by the fakes and by the expected values alike, so both sides get the same format. The name
// in front tells which user was called, and one list keeps the order across users.
std::string Request(const char* who, uint8 node, uint8 channel, uint32 pgn, uint8 sa, uint8 da, uint8 prio) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %u %u 0x%X %u %u %u", who, node, channel, static_cast<unsigned>(pgn), sa, da,
                prio);
  return buf;
}

// The request PDU as the CAN interface hands it: the frame's dlc data bytes
// (the requested PGN, then 0xFF), then the 29-bit identifier least
// significant byte first: source, destination, format and priority byte.
Bytes RequestPdu(uint32 pgn, uint8 sa = kTester, uint8 da = kNode, uint8 prio = 6u, uint8 dlc = 3u) {
  Bytes pdu = {static_cast<uint8>(pgn), static_cast<uint8>(pgn >> 8), static_cast<uint8>(pgn >> 16)};
  // With a dlc of 8 this adds five padding bytes; with 3 it changes nothing. A smaller dlc would
  // cut into the PGN.
  pdu.resize(dlc, 0xFFu);
  // For the default arguments this is 0x18EAD410 (6 << 26 is 0x18000000), appended as 10 D4 EA 18.
  // The PDU is therefore dlc + 4 bytes long.
  const uint32 id = (uint32{prio} << 26) | (0xEAu << 16) | (uint32{da} << 8) | sa;
  for (int i = 0; i < 4; ++i) pdu.push_back(static_cast<uint8>(id >> (8 * i)));
  return pdu;
}

// The expected acknowledgement: eight data bytes, then identifier 0x18E8FFD4 as D4 FF E8 18. It
// goes to the global address, so the requester is named in data byte 4 instead. The last byte is
// the priority shifted left by two: 3 gives 0x0C, 6 gives 0x18 and 7 gives 0x1C.
Bytes Ack(uint8 code, uint8 address, uint32 pgn, uint8 prioByte = 0x18u) {
  return {code, 0xFF, 0xFF, 0xFF, address, static_cast<uint8>(pgn), static_cast<uint8>(pgn >> 8),
          static_cast<uint8>(pgn >> 16), kNode, 0xFF, 0xE8, prioByte};
}

}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
Std_ReturnType PduR_J1939RmTransmit(PduIdType id, const PduInfoType* info) {
  // Recorded before the result is returned, so a refused acknowledgement is counted as well.
  g_sent.emplace_back(id, Bytes(info->SduDataPtr, info->SduDataPtr + info->SduLength));
  return g_transmitResult;
}
Std_ReturnType Com_TriggerIPDUSendWithMetaData(PduIdType PduId, uint8* MetaData) {
  char buf[64];
  // The four bytes are the identifier of the answer, least significant first: own address,
  // requester, PDU format, priority byte.
  std::snprintf(buf, sizeof buf, "Com %u %02X %02X %02X %02X", PduId, MetaData[0], MetaData[1], MetaData[2],
                MetaData[3]);
  g_calls.push_back(buf);
  return E_OK;
}
void J1939Nm_RequestIndication(uint8 node, NetworkHandleType channel, uint32 pgn, uint8 sa, uint8 da, uint8 prio) {
  g_calls.push_back(Request("Nm", node, channel, pgn, sa, da, prio));
}
void J1939Dcm_RequestIndication(uint8 node, NetworkHandleType channel, uint32 pgn, uint8 sa, uint8 da, uint8 prio) {
  g_calls.push_back(Request("Dcm", node, channel, pgn, sa, da, prio));
}
}

class J1939RmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before J1939Rm_Init, which reports an error when the module is already
    // initialised. The node is offline afterwards, so tests that need it online set that
    // themselves.
    J1939Rm_Uninit_Flag = J1939RM_UNINIT;
    J1939Rm_Init(nullptr);
    g_det.clear();
    g_calls.clear();
    g_sent.clear();
    g_transmitResult = E_OK;
  }
  // Id 0 is the request PDU and id 1 the acknowledgement PDU; the misuse test passes 2 as an
  // unknown one. The bytes are taken by value because PduInfoType needs a pointer to non-const
  // data.
  void Receive(Bytes pdu, PduIdType id = 0u) {
    PduInfoType info{pdu.data(), static_cast<PduLengthType>(pdu.size())};
    J1939Rm_RxIndication(id, &info);
  }
};

TEST_F(J1939RmTest, OnlineRequestsReachTheUsersOfTheirPgn) {
  ASSERT_EQ(J1939Rm_SetState(kChannel, 0u, J1939RM_STATE_ONLINE), E_OK);
  struct Case {
    Bytes pdu;
    std::vector<std::string> calls;
  } cases[] = {
      // Destination-specific: Com answers to the requester.
      {RequestPdu(0x1000u), {"Com 61 D4 10 10 18"}},
      {RequestPdu(0x1000u, 0x22u, 0xFFu, 3u), {"Com 61 D4 22 10 0C"}},
      {RequestPdu(0xFECCu), {Request("Dcm", 0, 8, 0xFECC, 0x10, 0xD4, 6)}},
      {RequestPdu(0xDF00u, kTester, 0xFFu), {Request("Dcm", 0, 8, 0xDF00, 0x10, 0xFF, 6)}},
      // A destination-specific PGN is found without its destination byte.
      {RequestPdu(0xDF33u, kTester, kNode), {Request("Dcm", 0, 8, 0xDF33, 0x10, 0xD4, 6)}},
      {RequestPdu(0xEE00u, 0x33u, 0xFFu), {Request("Nm", 0, 8, 0xEE00, 0x33, 0xFF, 6)}},
      {RequestPdu(0xEE00u, kTester, kNode), {Request("Nm", 0, 8, 0xEE00, 0x10, 0xD4, 6)}},
      // Another node's request, the null and the global source.
      {RequestPdu(0xFECCu, kTester, 0x20u), {}},
      {RequestPdu(0xEE00u, kTester, 0x20u), {}},
      {RequestPdu(0xFECCu, 0xFEu), {}},
      {RequestPdu(0xFECCu, 0xFFu), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pdu));
    g_calls.clear();
    Receive(c.pdu);
    EXPECT_EQ(g_calls, c.calls);
  }
  // Com's answers go out through its own trigger call, and requests meant for another node are
  // dropped without a negative acknowledgement.
  EXPECT_TRUE(g_sent.empty());
  // One entry each for the sources 0xFE and 0xFF; the requests to another node are not errors.
  EXPECT_EQ(g_det, (std::vector<Det>{{59, 0, 0x42, 0x17}, {59, 0, 0x42, 0x17}}));
}

TEST_F(J1939RmTest, TheIdentifierIsReadAfterTheDataWhateverTheDlc) {
  ASSERT_EQ(J1939Rm_SetState(kChannel, 0u, J1939RM_STATE_ONLINE), E_OK);
  // The PDUs are 7 and 12 bytes long, so the identifier has to be found from the end. Read at the
  // fixed offset 3, a frame with 8 data bytes would yield the padding 0xFF as its source.
  for (const uint8 dlc : {3u, 8u}) {
    SCOPED_TRACE(testing::Message() << "DLC " << int(dlc));
    g_calls.clear();
    g_sent.clear();
    g_det.clear();
    Receive(RequestPdu(0x1000u, kTester, kNode, 6u, dlc));
    Receive(RequestPdu(0xDF00u, 0x22u, 0xFFu, 3u, dlc));
    Receive(RequestPdu(0xEE00u, 0x33u, 0xFFu, 6u, dlc));
    Receive(RequestPdu(0xFEDAu, 0x21u, kNode, 7u, dlc));
    Receive(RequestPdu(0xFECCu, kTester, 0x20u, 6u, dlc));
    Receive(RequestPdu(0xFECCu, 0xFEu, kNode, 6u, dlc));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Com 61 D4 10 10 18", Request("Dcm", 0, 8, 0xDF00, 0x22, 0xFF, 3),
                                                 Request("Nm", 0, 8, 0xEE00, 0x33, 0xFF, 6)}));
    ASSERT_EQ(g_sent.size(), 1u);
    // Priority 7 of the request returns in the acknowledgement as 0x1C, which shows that the last
    // identifier byte was read correctly too.
    EXPECT_EQ(g_sent[0].second, Ack(1u, 0x21u, 0xFEDAu, 0x1Cu));
    EXPECT_EQ(g_det, (std::vector<Det>{{59, 0, 0x42, 0x17}}));
  }
}

TEST_F(J1939RmTest, OfflineNodesGetOnlyClaimRequestsAndRefuseAcknowledgements) {
  // Offline after initialisation.
  Receive(RequestPdu(0xDF00u, kTester, 0xFFu));
  // This PGN is listed, so the offline node stays silent although it is addressed directly: no
  // negative acknowledgement goes out.
  Receive(RequestPdu(0x1000u));
  Receive(RequestPdu(0xEE00u, kTester, 0xFFu));
  EXPECT_EQ(g_calls, (std::vector<std::string>{Request("Nm", 0, 8, 0xEE00, 0x10, 0xFF, 6)}));
  // The arguments are all valid, so the refusal comes from the node state alone, and it leaves no
  // error report.
  EXPECT_EQ(J1939Rm_SendAck(2, kChannel, 0xFECCu, J1939RM_ACK_POSITIVE, kTester, 6u, nullptr), E_NOT_OK);
  EXPECT_TRUE(g_sent.empty());

  ASSERT_EQ(J1939Rm_SetState(kChannel, 0u, J1939RM_STATE_ONLINE), E_OK);
  g_calls.clear();
  Receive(RequestPdu(0xDF00u, kTester, 0xFFu));
  EXPECT_EQ(g_calls, (std::vector<std::string>{Request("Dcm", 0, 8, 0xDF00, 0x10, 0xFF, 6)}));
  ASSERT_EQ(J1939Rm_SetState(kChannel, 0u, J1939RM_STATE_OFFLINE), E_OK);
  g_calls.clear();
  Receive(RequestPdu(0xDF00u, kTester, 0xFFu));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939RmTest, UnlistedPgnsAddressedToTheNodeGetANegativeAcknowledgement) {
  // Whatever the node state; a global request gets nothing.
  Receive(RequestPdu(0xFEDAu));
  Receive(RequestPdu(0xFEDAu, kTester, 0xFFu));
  // A PGN with a non-zero third byte, so that losing the upper byte on the way in or out would
  // show in the acknowledgement.
  Receive(RequestPdu(0x012345u, 0x21u, kNode, 3u));
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0], std::make_pair(PduIdType{0}, Ack(1u, kTester, 0xFEDAu)));
  EXPECT_EQ(g_sent[1], std::make_pair(PduIdType{0}, Ack(1u, 0x21u, 0x012345u, 0x0Cu)));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(J1939RmTest, SendAckBuildsTheAcknowledgementAndPassesTheRoutersResult) {
  ASSERT_EQ(J1939Rm_SetState(kChannel, 0u, J1939RM_STATE_ONLINE), E_OK);
  EXPECT_EQ(J1939Rm_SendAck(2, kChannel, 0xFECCu, J1939RM_ACK_POSITIVE, kTester, 6u, nullptr), E_OK);
  // A refusal by the router must come back to the caller as E_NOT_OK without becoming an error
  // report.
  g_transmitResult = E_NOT_OK;
  EXPECT_EQ(J1939Rm_SendAck(2, kChannel, 0xFECCu, J1939RM_ACK_CANNOT_RESPOND, 0x20u, 7u, nullptr), E_NOT_OK);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0].second, Ack(0u, kTester, 0xFECCu));
  EXPECT_EQ(g_sent[1].second, Ack(3u, 0x20u, 0xFECCu, 0x1Cu));
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939RmTest, ServiceMisuseIsReportedAndShortRequestsAreNotRead) {
  // The calls run while the array is being built. A braced list is evaluated from left to right,
  // so the n-th error report belongs to the n-th case. The node is offline here, yet the bad
  // arguments are reported, so they are checked before the node state, which refuses silently. PGN
  // 0x40000 is the first value beyond 18 bits.
  struct Case {
    Std_ReturnType result;
    Det det;
  } cases[] = {
      {J1939Rm_SendAck(3, kChannel, 0xFECCu, 0u, kTester, 6u, nullptr), {59, 0, 9, 0x14}},
      {J1939Rm_SendAck(2, kChannel, 0x40000u, 0u, kTester, 6u, nullptr), {59, 0, 9, 0x15}},
      {J1939Rm_SendAck(2, kChannel, 0xFECCu, 0u, 0xFEu, 6u, nullptr), {59, 0, 9, 0x17}},
      {J1939Rm_SendAck(2, kChannel, 0xFECCu, 0u, kTester, 8u, nullptr), {59, 0, 9, 0x16}},
      {J1939Rm_SendAck(2, 7u, 0xFECCu, 0u, kTester, 6u, nullptr), {59, 0, 9, 0x12}},
      {J1939Rm_SetState(kChannel, 1u, J1939RM_STATE_ONLINE), {59, 0, 5, 0x1A}},
      {J1939Rm_SetState(kChannel, 0u, 2u), {59, 0, 5, 0x13}},
      {J1939Rm_SetState(7u, 0u, J1939RM_STATE_ONLINE), {59, 0, 5, 0x12}},
  };
  // Guards the indexing of g_det below.
  ASSERT_EQ(g_det.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, E_NOT_OK) << i;
    EXPECT_EQ(g_det[i], cases[i].det) << i;
  }
  g_det.clear();
  Bytes pdu = RequestPdu(0xFEDAu);
  // Six bytes are one short of the three PGN bytes plus four identifier bytes. Complete, this
  // request would draw a negative acknowledgement, so an empty g_sent proves that it was not read.
  Receive(Bytes(pdu.begin(), pdu.end() - 1));
  // The length would be enough, but there is no data to read. Like the short request, it is
  // dropped without a report, so neither has an entry in the list at the end.
  PduInfoType none{nullptr, 7};
  J1939Rm_RxIndication(0, &none);
  EXPECT_TRUE(g_sent.empty());
  Receive(pdu, 2u);
  J1939Rm_RxIndication(0, nullptr);
  // Acknowledgements received carry no decoded source.
  Receive(Bytes(12, 0u), 1u);
  J1939Rm_TxConfirmation(2);
  J1939Rm_Init(nullptr);
  EXPECT_EQ(g_det, (std::vector<Det>{{59, 0, 0x42, 0x11},
                                     {59, 0, 0x42, 0x10},
                                     {59, 0, 0x42, 0x17},
                                     {59, 0, 0x40, 0x11},
                                     {59, 0, 1, 2}}));
  EXPECT_TRUE(g_sent.empty());
}
