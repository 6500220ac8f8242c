// The log and trace module: the message format, the level and length
// filters, the ring buffer's room and wrap, and the transfer through the
// router with its confirmations.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Det.h"
#include "Dlt.h"
#include "Dlt_Cfg.h"
#include "Os.h"
#include "PduR.h"

extern "C" {
// Variables of the module itself, declared here so that tests can put the counter just before its
// wrap and take back the initialisation. Type and linkage have to match the definitions in the
// module.
extern uint8 Dlt_Header_MessageCounter;
extern boolean Dlt_Initialised;
}

namespace {

using Bytes = std::vector<uint8>;
using Det = std::tuple<uint16, uint8, uint8, uint8>;

std::vector<std::tuple<PduIdType, PduLengthType>> g_transmits;
Std_ReturnType g_transmitAnswer = E_OK;
std::vector<Det> g_det;
// Suspend calls minus resume calls. It is above zero while the module holds its lock and must be
// back at zero when a test ends.
int g_lockDepth;

// Same field order as the entries Det_ReportError records, so whole error lists can be compared,
// including their sequence.
Det DltError(uint8 service, uint8 error) { return {DLT_MODULE_ID, DLT_INSTANCE_ID, service, error}; }

}  // namespace

extern "C" {
// The request is recorded before the answer is given, so a refused request appears in g_transmits
// as well. Only the length is looked at; the data is fetched later through Dlt_CopyTxData.
Std_ReturnType PduR_DltTransmit(PduIdType id, const PduInfoType* info) {
  EXPECT_EQ(g_lockDepth, 0) << "the router is called under the lock";
  g_transmits.emplace_back(id, info->SduLength);
  return g_transmitAnswer;
}
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
}

namespace {

constexpr PduIdType kTxPdu = 0u;
// Bytes in front of the payload, as Expected lays them out: 4 up to the length, 4 characters, 4
// for the session, 4 zeros, 2 for type and argument count, and two ids of 4 each.
constexpr uint32 kHeader = 26u;
// Calls of Dlt_MainFunction per transmit request; Cycle checks that the first nine send nothing.
constexpr uint16 kCycle = 10u;

// The values go in by position and must follow the member order of Dlt_MessageLogInfoType. Level
// and options are both bytes, so the compiler would not notice them swapped.
Dlt_MessageLogInfoType Info(uint8 level, uint8 options = 0u, uint16 args = 0u) {
  return {args, level, options, {'C', 'T', 'X', '1'}, {'A', 'P', 'P', '1'}};
}

// Steps of 7 modulo 256 do not repeat a value within 256 bytes, so a lost, doubled or shifted byte
// shows up in a comparison. Seed 1 gives 1, 8, 15 and so on.
Bytes Payload(std::size_t n, uint8 seed) {
  Bytes p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<uint8>(seed + i * 7u);
  return p;
}

// The message as a reader expects it: standard header numbers most
// significant byte first, the payload unchanged.
Bytes Expected(uint8 counter, uint32 session, const Dlt_MessageLogInfoType& info, const Bytes& payload) {
  // The length counts header and payload: 40 payload bytes give 66, sent as 0x00, 0x42.
  const uint16 len = static_cast<uint16>(kHeader + payload.size());
  // Verbose sets bit 0 of the type byte, with the level above it: level 1 gives 0x10, or 0x11 when
  // verbose. The argument count is sent only in verbose messages and is 0 otherwise, whatever info
  // holds.
  const bool verbose = (info.options & 1u) != 0u;
  Bytes m = {0x3D, counter, uint8(len >> 8), uint8(len), '1', '2', '3', 0,
             uint8(session >> 24), uint8(session >> 16), uint8(session >> 8), uint8(session), 0, 0, 0, 0,
             uint8((verbose ? 1u : 0u) + info.logLevel * 16u), uint8(verbose ? info.argCount : 0u)};
  m.insert(m.end(), info.appId, info.appId + 4);
  m.insert(m.end(), info.contextId, info.contextId + 4);
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

class DltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_transmits.clear();
    g_transmitAnswer = E_OK;
    g_det.clear();
    g_lockDepth = 0;
    // The pattern marks bytes the module has not written; the full-buffer test relies on it for
    // the last byte.
    std::memset(Dlt_Buffer_DltLogChannel_0, 0xEE, sizeof(Dlt_Buffer_DltLogChannel_0));
    // Initialisation has to drop stored messages and a transfer still running. The case table
    // below depends on this: its first message is requested but never confirmed, and the next case
    // must find nothing to send.
    Dlt_Init(nullptr);
  }
  void TearDown() override { EXPECT_EQ(g_lockDepth, 0); }

  // The module takes a 16-bit length, so a payload of 0xFFFF bytes is the largest this helper can
  // pass on.
  static Dlt_ReturnType Send(uint32 session, const Dlt_MessageLogInfoType& info, const Bytes& payload) {
    return Dlt_SendLogMessage(session, &info, payload.data(), static_cast<uint16>(payload.size()));
  }

  // Runs one transmit cycle; the length the router was asked to send, 0 if none.
  static PduLengthType Cycle() {
    // Each call runs exactly ten main functions, which keeps the helper in step with the module's
    // own count. A single Dlt_MainFunction call in a test would shift every later cycle. A refused
    // request returns its length too, since the router fake records it either way.
    const std::size_t before = g_transmits.size();
    for (uint16 i = 1; i < kCycle; ++i) Dlt_MainFunction();
    EXPECT_EQ(g_transmits.size(), before) << "sent before the cycle ended";
    Dlt_MainFunction();
    if (g_transmits.size() == before) return 0u;
    EXPECT_EQ(g_transmits.size(), before + 1u);
    EXPECT_EQ(std::get<0>(g_transmits.back()), kTxPdu);
    return std::get<1>(g_transmits.back());
  }

  // Copies n bytes as the transport does; the bytes and what remained after.
  static std::tuple<BufReq_ReturnType, Bytes, PduLengthType> Copy(PduLengthType n) {
    // The fill values reveal a refused copy: the bytes stay 0xCC and the remaining length stays
    // 0xFFFF if the module writes neither.
    Bytes out(n, 0xCC);
    PduInfoType info{n != 0u ? out.data() : nullptr, n};
    PduLengthType available = 0xFFFFu;
    const BufReq_ReturnType r = Dlt_CopyTxData(kTxPdu, &info, nullptr, &available);
    return {r, out, available};
  }

  // The whole transfer of len bytes in ISO-TP pieces (6, then 7 each).
  static Bytes CopyAll(PduLengthType len) {
    Bytes all;
    // For 66 bytes the pieces are 6, eight times 7, and a last one of 4. The remainder is counted
    // here and compared with the module's answer after every piece; counting it here also ends the
    // loop when the module refuses.
    PduLengthType left = len;
    PduLengthType piece = 6u;
    while (left > 0u) {
      const PduLengthType n = left < piece ? left : piece;
      auto [r, bytes, available] = Copy(n);
      EXPECT_EQ(r, BUFREQ_OK);
      left = static_cast<PduLengthType>(left - n);
      EXPECT_EQ(available, left);
      all.insert(all.end(), bytes.begin(), bytes.end());
      piece = 7u;
    }
    return all;
  }

  // One cycle that sends and is confirmed; the bytes sent.
  static Bytes Transfer(Std_ReturnType result = E_OK) {
    // The confirmation must come after the copying: a positive one is refused while bytes remain.
    // With a negative result the caller still gets the bytes, and the module keeps them for the
    // next cycle.
    const PduLengthType len = Cycle();
    EXPECT_NE(len, 0u) << "nothing sent";
    Bytes all = CopyAll(len);
    Dlt_TpTxConfirmation(kTxPdu, result);
    return all;
  }
};

TEST_F(DltTest, MessagesInTheLogFormat) {
  const auto quiet = Info(DLT_LOG_FATAL);
  const auto verbose = Info(DLT_LOG_FATAL, DLT_OPTION_VERBOSE, 3u);
  const Bytes p1 = Payload(40, 1), p2 = Payload(5, 99);
  EXPECT_EQ(Send(0x11223344u, quiet, p1), DLT_E_OK);
  EXPECT_EQ(Send(0xA0B0C0D0u, verbose, p2), DLT_E_OK);

  // Both messages leave in one transfer, back to back without a separator: 66 + 31 = 97 bytes.
  Bytes expected = Expected(1, 0x11223344u, quiet, p1);
  const Bytes second = Expected(2, 0xA0B0C0D0u, verbose, p2);
  expected.insert(expected.end(), second.begin(), second.end());
  ASSERT_EQ(expected[3], 66u);  // 26 + 40
  EXPECT_EQ(Transfer(), expected);

  // Confirmed: nothing is left to send; the counter wraps after 255.
  EXPECT_EQ(Cycle(), 0u);
  // The counter is raised before it is written, so the next two messages carry 255 and 0. The
  // second starts at byte 31, which puts its counter at index 32.
  Dlt_Header_MessageCounter = 254u;
  EXPECT_EQ(Send(1u, quiet, p2), DLT_E_OK);
  EXPECT_EQ(Send(2u, quiet, p2), DLT_E_OK);
  const Bytes sent = Transfer();
  ASSERT_EQ(sent.size(), 2u * (kHeader + 5u));
  EXPECT_EQ(sent[1], 255u);
  EXPECT_EQ(sent[kHeader + 5u + 1u], 0u);
  EXPECT_TRUE(g_det.empty());
}

TEST_F(DltTest, LevelLengthAndArgumentChecks) {
  const Bytes small = Payload(10, 3);
  struct Case {
    const char* what;
    uint8 level;
    std::size_t payload;
    Dlt_ReturnType result;
    bool stored;
  };
  // A message dropped for its level still answers DLT_E_OK, so only the length from Cycle tells it
  // from a stored one. The largest payload guards the length sum: 26 + 65535 would wrap to 25 in
  // 16 bits and pass the limit of 100.
  const Case cases[] = {
      {"level 1 passes the channel threshold", 1, 10, DLT_E_OK, true},
      {"level 2 is above the threshold", 2, 10, DLT_E_OK, false},
      {"level 4 is the default level", 4, 10, DLT_E_OK, false},
      {"level 5 is above the default level", 5, 10, DLT_E_OK, false},
      {"26 + 74 bytes is the channel's limit", 1, 74, DLT_E_OK, true},
      {"26 + 75 bytes exceeds it", 1, 75, DLT_E_MSG_TOO_LARGE, false},
      {"the largest payload", 1, 0xFFFF, DLT_E_MSG_TOO_LARGE, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh module, so a message left over from the case before cannot be
    // taken for its own.
    SetUp();
    EXPECT_EQ(Send(7u, Info(c.level), Payload(c.payload, 1)), c.result) << c.what;
    EXPECT_EQ(Cycle(), c.stored ? kHeader + c.payload : 0u) << c.what;
  }
  EXPECT_TRUE(g_det.empty());

  const auto info = Info(1);
  EXPECT_EQ(Dlt_SendLogMessage(1u, nullptr, small.data(), 10u), DLT_E_NOT_OK);
  EXPECT_EQ(Dlt_SendLogMessage(1u, &info, nullptr, 10u), DLT_E_NOT_OK);
  EXPECT_EQ(Dlt_SendLogMessage(1u, &info, small.data(), 0u), DLT_E_NOT_OK);
  EXPECT_EQ(g_det, (std::vector<Det>{DltError(DLT_SID_SENDLOGMESSAGE, 2), DltError(DLT_SID_SENDLOGMESSAGE, 2),
                                      DltError(DLT_SID_SENDLOGMESSAGE, 1)}));
  EXPECT_EQ(Cycle(), 0u);
}

TEST_F(DltTest, AFullBufferRefusesAndStaysAsItWas) {
  // Ten 100-byte messages fill the 1001-byte buffer (one byte stays free).
  for (uint8 i = 0; i < 10; ++i) ASSERT_EQ(Send(i, Info(1), Payload(74, i)), DLT_E_OK);
  uint8 before[DLT_CFG_BUFFER_SIZE_0];
  std::memcpy(before, Dlt_Buffer_DltLogChannel_0, sizeof(before));
  // Even the smallest message, 27 bytes, finds no room: 1000 bytes are in use and the last one has
  // to stay free. The comparison shows that no part of the header was written before the refusal.
  EXPECT_EQ(Send(10u, Info(1), Payload(1, 0)), DLT_E_IF_BUSY);
  EXPECT_EQ(std::memcmp(before, Dlt_Buffer_DltLogChannel_0, sizeof(before)), 0);
  EXPECT_EQ(Dlt_Buffer_DltLogChannel_0[1000], 0xEE);

  const Bytes sent = Transfer();
  ASSERT_EQ(sent.size(), 1000u);
  // The eleventh message took a counter value but no room.
  EXPECT_EQ(sent[900 + 1], 10u);

  // Messages after the transfer wrap at the buffer's end unchanged.
  Bytes expected;
  // Writing goes on at index 1000, so the first of these messages has one byte at the buffer's end
  // and the rest from index 0. The counters start at 12 because the refused message used up 11.
  for (uint8 i = 0; i < 3; ++i) {
    const Bytes p = Payload(40, uint8(50 + i));
    ASSERT_EQ(Send(100u + i, Info(1), p), DLT_E_OK);
    const Bytes m = Expected(uint8(12 + i), 100u + i, Info(1), p);
    expected.insert(expected.end(), m.begin(), m.end());
  }
  EXPECT_EQ(Transfer(), expected);
}

TEST_F(DltTest, FailedTransfersSendTheSameBytesAgain) {
  const Bytes p = Payload(40, 9);
  ASSERT_EQ(Send(1u, Info(1), p), DLT_E_OK);
  const Bytes message = Expected(1, 1u, Info(1), p);

  // Negative confirmation after every byte was copied.
  EXPECT_EQ(Transfer(E_NOT_OK), message);

  // The transport gives up while copying (no flow control after the first
  // frame): the transfer ends and the bytes leave again, whole.
  ASSERT_EQ(Cycle(), message.size());
  EXPECT_EQ(std::get<1>(Copy(6)), Bytes(message.begin(), message.begin() + 6));
  // A message that arrives during a transfer waits for the next one.
  const Bytes q = Payload(3, 1);
  // The running request covers only the first 66 bytes. After the negative confirmation the next
  // one is measured anew and takes both messages, 66 + 29 = 95 bytes.
  ASSERT_EQ(Send(2u, Info(1), q), DLT_E_OK);
  Dlt_TpTxConfirmation(kTxPdu, E_NOT_OK);
  EXPECT_TRUE(g_det.empty());

  Bytes both = message;
  const Bytes m2 = Expected(2, 2u, Info(1), q);
  both.insert(both.end(), m2.begin(), m2.end());
  EXPECT_EQ(Transfer(), both);
  EXPECT_EQ(Cycle(), 0u);

  // A refused request changes nothing: the next cycle asks again.
  ASSERT_EQ(Send(3u, Info(1), q), DLT_E_OK);
  g_transmitAnswer = E_NOT_OK;
  // Cycle reports the length of the refused request, 29 bytes. The module must not count itself as
  // transmitting after the refusal, which is why the copy that follows ends in DLT_E_WRONG_STATE.
  EXPECT_EQ(Cycle(), kHeader + 3u);
  EXPECT_EQ(std::get<0>(Copy(1)), BUFREQ_E_NOT_OK);  // not transmitting
  g_transmitAnswer = E_OK;
  EXPECT_EQ(Transfer(), Expected(3, 3u, Info(1), q));
  EXPECT_EQ(g_det, (std::vector<Det>{DltError(DLT_SID_COPYTXDATA, DLT_E_WRONG_STATE)}));
}

TEST_F(DltTest, CopyAndConfirmationChecks) {
  const Bytes p = Payload(20, 4);
  const Bytes message = Expected(1, 5u, Info(1), p);
  ASSERT_EQ(Send(5u, Info(1), p), DLT_E_OK);

  // Nothing transmitting: copies and confirmations are refused.
  EXPECT_EQ(std::get<0>(Copy(1)), BUFREQ_E_NOT_OK);
  Dlt_TxConfirmation(kTxPdu, E_OK);
  ASSERT_EQ(Cycle(), message.size());

  // A positive confirmation before every byte was copied is refused too.
  Dlt_TpTxConfirmation(kTxPdu, E_OK);
  // More than remains: refused, nothing copied, the position stays.
  auto [r, bytes, available] = Copy(static_cast<PduLengthType>(message.size() + 1u));
  EXPECT_EQ(r, BUFREQ_E_NOT_OK);
  EXPECT_EQ(bytes, Bytes(message.size() + 1u, 0xCC));
  EXPECT_EQ(available, 0xFFFFu);
  // Wrong id, retry request, missing pointers.
  uint8 out[4];
  PduInfoType info{out, 4u};
  PduLengthType left = 0u;
  RetryInfoType retry{TP_DATACONF, 0u};
  EXPECT_EQ(Dlt_CopyTxData(1u, &info, nullptr, &left), BUFREQ_E_NOT_OK);
  EXPECT_EQ(Dlt_CopyTxData(kTxPdu, &info, &retry, &left), BUFREQ_E_NOT_OK);
  EXPECT_EQ(Dlt_CopyTxData(kTxPdu, nullptr, nullptr, &left), BUFREQ_E_NOT_OK);
  EXPECT_EQ(Dlt_CopyTxData(kTxPdu, &info, nullptr, nullptr), BUFREQ_E_NOT_OK);
  PduInfoType noData{nullptr, 4u};
  EXPECT_EQ(Dlt_CopyTxData(kTxPdu, &noData, nullptr, &left), BUFREQ_E_NOT_OK);
  // Asking how much is there copies nothing.
  PduInfoType probe{nullptr, 0u};
  // A length of 0 needs no data pointer, while the null pointer with length 4 just before is an
  // error. The answer is the full 46 bytes, since none of the refused calls moved the position.
  EXPECT_EQ(Dlt_CopyTxData(kTxPdu, &probe, nullptr, &left), BUFREQ_OK);
  EXPECT_EQ(left, message.size());
  EXPECT_EQ(CopyAll(static_cast<PduLengthType>(message.size())), message);
  // A confirmation for another id is reported and leaves the transfer open; the one after it ends
  // the transfer and frees the bytes.
  Dlt_TxConfirmation(7u, E_OK);
  Dlt_TxConfirmation(kTxPdu, E_OK);
  EXPECT_EQ(Cycle(), 0u);

  constexpr uint8 kCopy = DLT_SID_COPYTXDATA;
  // In the order of the calls: 240 for the copy and the confirmation without a transfer and for
  // the early positive confirmation, 241 for asking too much, 1 for a wrong id. The four 2s are
  // the retry request, the missing info, the missing length pointer and the missing data.
  EXPECT_EQ(g_det, (std::vector<Det>{DltError(kCopy, 240), DltError(DLT_SID_TXCONFIRMATION, 240),
                                      DltError(DLT_SID_TPTXCONFIRMATION, 240), DltError(kCopy, 241),
                                      DltError(kCopy, 1), DltError(kCopy, 2), DltError(kCopy, 2),
                                      DltError(kCopy, 2), DltError(kCopy, 2), DltError(DLT_SID_TXCONFIRMATION, 1)}));
}

TEST_F(DltTest, ReceptionTriggerAndVersion) {
  uint8 data[2] = {};
  PduInfoType info{data, 2u};
  // Any id is accepted on reception as long as the info pointer is there, so only the second call
  // leaves an error.
  Dlt_RxIndication(3u, &info);
  Dlt_RxIndication(0u, nullptr);
  EXPECT_EQ(Dlt_TriggerTransmit(kTxPdu, &info), E_OK);
  EXPECT_EQ(Dlt_TriggerTransmit(kTxPdu, nullptr), E_NOT_OK);
  EXPECT_EQ(Dlt_TriggerTransmit(5u, &info), E_NOT_OK);
  Std_VersionInfoType v{};
  Dlt_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 55u);
  EXPECT_EQ(v.vendorID, DLT_VENDOR_ID);
  EXPECT_EQ(v.sw_major_version, 2u);
  Dlt_GetVersionInfo(nullptr);
  EXPECT_EQ(g_det, (std::vector<Det>{DltError(DLT_SID_RXINDICATION, 2), DltError(DLT_SID_TRIGGERTRANSMIT, 2),
                                      DltError(DLT_SID_TRIGGERTRANSMIT, 1), DltError(DLT_SID_GETVERSIONINFO, 2)}));
}

TEST_F(DltTest, DevelopmentErrorsAsLogMessages) {
  // Level 2 stays below this ECU's threshold; a channel that takes level 2
  // gets the error's ids in host order.
  Dlt_DetForwardErrorTrace(0x1234u, 1u, 2u, 3u);
  EXPECT_EQ(Cycle(), 0u);

  // The configuration is copied and changed locally. Channel and configuration both live until the
  // test ends, so the module can go on reading them through the pointers it was given; the next
  // SetUp initialises it again.
  Dlt_Cfg_ChannelType channel = Dlt_ConfigParam_cs.channel[0];
  channel.threshold = DLT_LOG_ERROR;
  Dlt_ConfigType cfg = Dlt_ConfigParam_cs;
  cfg.channel = &channel;
  Dlt_Init(&cfg);
  Dlt_DetForwardErrorTrace(0x1234u, 1u, 2u, 3u);
  Bytes payload(9);
  const uint32 id = 2u;
  const uint16 module = 0x1234u;
  // Copied as they lie in memory, unlike the header numbers, which Expected writes most
  // significant byte first. The nine bytes are a 4-byte id, the 2-byte module id and the three
  // single bytes of the call.
  std::memcpy(&payload[0], &id, 4);
  std::memcpy(&payload[4], &module, 2);
  payload[6] = 1;
  payload[7] = 2;
  payload[8] = 3;
  EXPECT_EQ(Transfer(), Expected(1, 15u, Dlt_DetLogInfo, payload));
}

TEST_F(DltTest, NothingBeforeInitialisation) {
  // SetUp has already initialised the module, so the flag is taken back by hand.
  Dlt_Initialised = FALSE;
  const Bytes p = Payload(4, 0);
  uint8 out[4];
  PduInfoType info{out, 4u};
  PduLengthType left = 0u;
  EXPECT_EQ(Send(1u, Info(1), p), DLT_E_NOT_OK);
  EXPECT_EQ(Dlt_CopyTxData(kTxPdu, &info, nullptr, &left), BUFREQ_E_NOT_OK);
  Dlt_TxConfirmation(kTxPdu, E_OK);
  EXPECT_EQ(Dlt_TriggerTransmit(kTxPdu, &info), E_NOT_OK);
  Dlt_RxIndication(0u, &info);
  // The main function neither sends nor complains in this state: the error list below has one
  // entry for each of the five other services and none for it.
  EXPECT_EQ(Cycle(), 0u);
  constexpr uint8 kNotInit = DLT_E_NOT_INITIALIZED;
  EXPECT_EQ(g_det, (std::vector<Det>{DltError(DLT_SID_SENDLOGMESSAGE, kNotInit), DltError(DLT_SID_COPYTXDATA, kNotInit),
                                      DltError(DLT_SID_TXCONFIRMATION, kNotInit),
                                      DltError(DLT_SID_TRIGGERTRANSMIT, kNotInit),
                                      DltError(DLT_SID_RXINDICATION, kNotInit)}));
}

}  // namespace
