// DoIP with this ECU's configuration against a fake socket adaptor that
// reports mode changes as the real one does (a wildcard remote given back
// turns an ONLINE connection to RECONNECT at once).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Dcm.h"
#include "DoIP_Prv.h"
#include "Os.h"
#include "Rte_DoIP.h"
#include "SoAd.h"

using Bytes = std::vector<uint8>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct Sent {
  PduIdType pdu;
  Bytes data;
};

struct Fake {
  std::vector<Sent> sent;
  std::vector<std::string> calls;  // "open(3)", "close(3)", "request(3,2)", "release(3)", "remote(4)"
  std::vector<std::pair<uint8, uint8>> det;
  std::map<SoAd_SoConIdType, SoAd_SoConModeType> mode;
  int refuseTransmit = 0;
  bool vinOk = true;
  bool gidOk = true;
  Bytes vin = Bytes{'W', 'V', 'E', 'C', 'U', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '4', '6'};
};
Fake g;

// Tx PDU -> socket connection, as in the socket adaptor's tables.
const std::map<PduIdType, SoAd_SoConIdType> kSoConOfTxPdu = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 2}};

constexpr SoAd_SoConIdType kSoConAddress = 3;   // connection 0
constexpr SoAd_SoConIdType kSoConAnnounce = 2;  // connection 1
constexpr SoAd_SoConIdType kSoConAny = 4;       // connection 2
constexpr PduIdType kRxConn0 = 0, kRxAnnounce = 1, kRxAny = 2;
constexpr PduIdType kTxConn0 = 2, kTxAnnounce = 4, kTxAny = 3;

}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 module, uint8, uint8 sid, uint8 error) {
  if (module == DOIP_MODULE_ID) g.det.emplace_back(sid, error);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}

Std_ReturnType SoAd_GetSoConId(PduIdType TxPduId, SoAd_SoConIdType* SoConIdPtr) {
  auto it = kSoConOfTxPdu.find(TxPduId);
  if (it == kSoConOfTxPdu.end()) return E_NOT_OK;
  *SoConIdPtr = it->second;
  return E_OK;
}
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType id) {
  g.calls.push_back("open(" + std::to_string(id) + ")");
  return E_OK;
}
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType id, boolean abort) {
  g.calls.push_back("close(" + std::to_string(id) + (abort ? ",abort)" : ")"));
  return E_OK;
}
Std_ReturnType SoAd_RequestIpAddrAssignment(SoAd_SoConIdType id, TcpIp_IpAddrAssignmentType type,
                                            const TcpIp_SockAddrType*, uint8, const TcpIp_SockAddrType*) {
  g.calls.push_back("request(" + std::to_string(id) + "," + std::to_string(type) + ")");
  return E_OK;
}
Std_ReturnType SoAd_ReleaseIpAddrAssignment(SoAd_SoConIdType id) {
  g.calls.push_back("release(" + std::to_string(id) + ")");
  return E_OK;
}
Std_ReturnType SoAd_ReadDhcpHostNameOption(SoAd_SoConIdType, uint8*, uint8*) { return E_NOT_OK; }
Std_ReturnType SoAd_WriteDhcpHostNameOption(SoAd_SoConIdType, uint8, const uint8*) { return E_NOT_OK; }
Std_ReturnType SoAd_IfTransmit(PduIdType id, const PduInfoType* info) {
  if (g.refuseTransmit > 0) {
    --g.refuseTransmit;
    return E_NOT_OK;
  }
  g.sent.push_back({id, Bytes(info->SduDataPtr, info->SduDataPtr + info->SduLength)});
  return E_OK;
}
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* addr) {
  const auto* in = reinterpret_cast<const TcpIp_SockAddrInetType*>(addr);
  g.calls.push_back("remote(" + std::to_string(id) + "," + std::to_string(in->addr[0]) + ":" +
                    std::to_string(in->port) + ")");
  if (g.mode[id] == SOAD_SOCON_ONLINE && (in->addr[0] == 0u || in->port == 0u)) {
    g.mode[id] = SOAD_SOCON_RECONNECT;
    DoIP_SoConModeChg(id, SOAD_SOCON_RECONNECT);
  }
  return E_OK;
}

Std_ReturnType Dcm_GetVin(uint8* vin) {
  if (!g.vinOk) return E_NOT_OK;
  std::memcpy(vin, g.vin.data(), 17);
  return E_OK;
}

Std_ReturnType Rte_Call_DoIP_CBGetGID_GetGID(uint8* data) {
  if (!g.gidOk) return E_NOT_OK;
  const uint8 gid[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(data, gid, 6);
  return E_OK;
}
Std_ReturnType Rte_Call_DoIP_CBGetPowerMode_GetPowerMode(DoIP_PowerStateType* state) {
  *state = 0u;
  return E_OK;
}
Std_ReturnType Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization(void) { return E_OK; }
#define RA_FAKE(name, resType)                                            \
  Std_ReturnType name(boolean* flag, const uint8*, resType) {            \
    *flag = TRUE;                                                         \
    return E_OK;                                                          \
  }
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication, uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation, uint8*)
#undef RA_FAKE
}

namespace {

Bytes Header(uint16 type, uint32 length, uint8 version = 0x02, uint8 inverse = 0xFD) {
  return {version,
          inverse,
          static_cast<uint8>(type >> 8),
          static_cast<uint8>(type),
          static_cast<uint8>(length >> 24),
          static_cast<uint8>(length >> 16),
          static_cast<uint8>(length >> 8),
          static_cast<uint8>(length)};
}

Bytes Message(uint16 type, const Bytes& payload) {
  Bytes m = Header(type, static_cast<uint32>(payload.size()));
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

Bytes Nack(uint8 code) { return Message(0x0000, {code}); }

uint16 TypeOf(const Bytes& m) { return static_cast<uint16>((m[2] << 8) | m[3]); }

class DoIPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Fake{};
    DoIP_Init(nullptr);
  }

  // A socket connection changes mode as the socket adaptor reports it.
  void Mode(SoAd_SoConIdType id, SoAd_SoConModeType m) {
    g.mode[id] = m;
    DoIP_SoConModeChg(id, m);
  }

  void Cycles(int n) {
    for (int i = 0; i < n; ++i) DoIP_MainFunction();
  }

  // Line on, address assigned, every connection asked open; the wildcard
  // connection reports RECONNECT as the socket adaptor does at its opening.
  void Activate() {
    DoIP_ActivationLineSwitchActive();
    Cycles(1);
    DoIP_LocalIpAddrAssignmentChg(kSoConAddress, TCPIP_IPADDR_STATE_ASSIGNED);
    Cycles(1);
    Mode(kSoConAny, SOAD_SOCON_RECONNECT);
    g.calls.clear();
  }

  // A tester's datagram on the wildcard connection: adopting its sender
  // brings the connection ONLINE just before the datagram is delivered.
  void FromTester(const Bytes& datagram) {
    if (g.mode[kSoConAny] != SOAD_SOCON_ONLINE) Mode(kSoConAny, SOAD_SOCON_ONLINE);
    Rx(kRxAny, datagram);
  }

  static void Rx(PduIdType id, const Bytes& datagram) {
    // Exactly the datagram's bytes on the heap: the sanitizers catch any read
    // beyond them.
    std::vector<uint8> copy(datagram);
    PduInfoType info{};
    info.SduDataPtr = copy.data();
    info.SduLength = static_cast<PduLengthType>(copy.size());
    DoIP_SoAdIfRxIndication(id, &info);
  }

  static std::vector<Sent> SentOn(PduIdType pdu) {
    std::vector<Sent> out;
    for (const Sent& s : g.sent) {
      if (s.pdu == pdu) out.push_back(s);
    }
    return out;
  }

  static Bytes Identification(const Bytes& vin, uint8 sync) {
    Bytes p(vin);
    p.insert(p.end(), {0x00, 0x01, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 0x00, sync});
    return Message(0x0004, p);
  }
};

TEST_F(DoIPTest, ActivationLineRequestsTheAddressOnceAndOpensOnlyOnceAssigned) {
  Cycles(3);
  EXPECT_TRUE(g.calls.empty());
  DoIP_ActivationLineSwitchActive();
  Cycles(3);
  EXPECT_THAT(g.calls, ElementsAre("request(3,2)", "request(3,3)"));
  g.calls.clear();
  // Another DoIP socket connection's report does not carry the address.
  DoIP_LocalIpAddrAssignmentChg(0, TCPIP_IPADDR_STATE_ASSIGNED);
  Cycles(1);
  EXPECT_TRUE(g.calls.empty());
  DoIP_LocalIpAddrAssignmentChg(kSoConAddress, TCPIP_IPADDR_STATE_ASSIGNED);
  Cycles(2);
  EXPECT_THAT(g.calls, ElementsAre("open(3)", "open(2)", "open(4)", "open(0)", "open(1)"));
  EXPECT_TRUE(g.det.empty());
}

TEST_F(DoIPTest, SwitchingOffClosesReleasesAndOnAgainRequestsAnew) {
  Activate();
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 2u);
  DoIP_ActivationLineSwitchInactive();
  Cycles(1);
  // Both open-requested and active connections are closed; the address stays
  // until no UDP connection is active.
  EXPECT_THAT(g.calls, ElementsAre("close(3,abort)", "close(2,abort)", "close(4,abort)", "close(0,abort)",
                                   "close(1,abort)", "release(3)"));
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 0u);
  g.calls.clear();
  for (SoAd_SoConIdType id : {0, 1, 2, 3, 4}) Mode(id, SOAD_SOCON_OFFLINE);
  Cycles(2);
  EXPECT_TRUE(g.calls.empty());
  DoIP_ActivationLineSwitchActive();
  Cycles(1);
  // The address is still marked assigned (the release's report came while
  // the line was off), so the connections reopen at once.
  EXPECT_THAT(g.calls, ElementsAre("request(3,2)", "request(3,3)", "open(3)", "open(2)", "open(4)", "open(0)",
                                   "open(1)"));
  // Only the reports refused while the line was off.
  for (const auto& d : g.det) EXPECT_EQ(d.second, DOIP_E_ACTIVATION_LINE);
}

TEST_F(DoIPTest, ReconnectBeforeOnlineUncountsNothing) {
  Activate();  // the wildcard connection reported RECONNECT while open-requested
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Mode(kSoConAnnounce, SOAD_SOCON_RECONNECT);
  Mode(kSoConAnnounce, SOAD_SOCON_RECONNECT);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 0u);
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 2u);
  EXPECT_TRUE(g.det.empty());
}

TEST_F(DoIPTest, NineAnnouncementsOneSecondApartThenNone) {
  Activate();
  Cycles(1);  // GID synchronisation triggered
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  std::vector<int> at;
  for (int cycle = 1; cycle <= 2000; ++cycle) {
    const size_t before = g.sent.size();
    Cycles(1);
    if (g.sent.size() != before) at.push_back(cycle);
  }
  EXPECT_THAT(at, ElementsAre(100, 200, 300, 400, 500, 600, 700, 800, 900));
  for (const Sent& s : g.sent) {
    EXPECT_EQ(s.pdu, kTxAnnounce);
    EXPECT_EQ(s.data, Identification(g.vin, 0x00));
  }
}

TEST_F(DoIPTest, AnnouncementFallsBackToConfiguredGidAndFilledVin) {
  g.vinOk = false;
  g.gidOk = false;
  DoIP_ActivationLineSwitchActive();
  Cycles(1);
  DoIP_LocalIpAddrAssignmentChg(kSoConAddress, TCPIP_IPADDR_STATE_ASSIGNED);
  Cycles(1);
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Cycles(100);
  ASSERT_EQ(g.sent.size(), 1u);
  Bytes expected = Identification(Bytes(17, 0xAA), 0x00);  // GID synchronised, VIN not ready
  std::fill(expected.begin() + 33, expected.begin() + 39, 0x55);
  EXPECT_EQ(g.sent[0].data, expected);
  // The VIN is asked again until the diagnostic manager has it.
  g.vinOk = true;
  Cycles(100);
  ASSERT_EQ(g.sent.size(), 2u);
  EXPECT_TRUE(std::equal(g.vin.begin(), g.vin.end(), g.sent[1].data.begin() + 8));
}

TEST_F(DoIPTest, RefusedTransmissionIsRetriedNextCycle) {
  Activate();
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Cycles(99);
  g.refuseTransmit = 3;
  Cycles(3);
  EXPECT_TRUE(g.sent.empty());
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 1u);
  Cycles(97);
  EXPECT_EQ(g.sent.size(), 2u);  // the next one still on its tick
}

TEST_F(DoIPTest, WildcardConnectionAnswersEachTesterAndNeverAnnounces) {
  Activate();
  for (int tester = 0; tester < 2; ++tester) {
    FromTester(Header(0x0001, 0));
    int cycles = 0;
    while (g.sent.size() == static_cast<size_t>(tester) && cycles < 1000) {
      Cycles(1);
      ++cycles;
    }
    // Taken up by the first main function, answered at the tick 100 cycles
    // later.
    EXPECT_LE(cycles, 101);
    // The remote goes back to the wildcard in the cycle of the answer.
    EXPECT_EQ(g.calls.back(), "remote(4,0:0)");
    EXPECT_EQ(g.mode[kSoConAny], SOAD_SOCON_RECONNECT);
    EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 0u);
  }
  Cycles(1500);
  ASSERT_EQ(g.sent.size(), 2u);
  for (const Sent& s : g.sent) {
    EXPECT_EQ(s.pdu, kTxAny);
    EXPECT_EQ(TypeOf(s.data), 0x0004);
  }
  EXPECT_TRUE(g.det.empty());
}

TEST_F(DoIPTest, IdentificationByEidAndVinAnsweredInTheNextCycleOrNever) {
  Activate();
  struct Case {
    Bytes request;
    bool answered;
  } cases[] = {
      {Message(0x0002, {0, 0, 0, 0, 0, 1}), true},
      {Message(0x0002, {0, 0, 0, 0, 0, 2}), false},
      {Message(0x0003, g.vin), true},
      {Message(0x0003, Bytes(17, 'X')), false},
  };
  for (const Case& c : cases) {
    g.sent.clear();
    g.calls.clear();
    FromTester(c.request);
    Cycles(1);
    if (c.answered) {
      ASSERT_EQ(g.sent.size(), 1u);
      EXPECT_EQ(g.sent[0].data, Identification(g.vin, 0x00));
    } else {
      EXPECT_TRUE(g.sent.empty());
    }
    // Answered or not, the tester is let go in the same cycle.
    EXPECT_THAT(g.calls, ElementsAre("remote(4,0:0)"));
  }
}

TEST_F(DoIPTest, EntityStatusAndPowerMode) {
  Activate();
  FromTester(Header(0x4001, 0));
  Cycles(1);
  FromTester(Header(0x4003, 0));
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 2u);
  EXPECT_EQ(g.sent[0].data, Message(0x4002, {1, 2, 0, 0x00, 0x00, 0x0F, 0xFF}));
  EXPECT_EQ(g.sent[1].data, Message(0x4004, {0}));
}

TEST_F(DoIPTest, HeaderNegativeAcknowledges) {
  Activate();
  struct Case {
    const char* what;
    Bytes datagram;
    std::vector<Bytes> answers;  // in order of sending
  } cases[] = {
      {"default version on identification", Header(0x0001, 0, 0xFF, 0x00), {Identification(g.vin, 0x00)}},
      {"default version on entity status", Header(0x4001, 0, 0xFF, 0x00), {Nack(0x00)}},
      {"inverse version wrong", Header(0x4001, 0, 0x02, 0xFC), {Nack(0x00)}},
      {"routing activation on UDP", Message(0x0005, Bytes(7, 0)), {Nack(0x01)}},
      {"diagnostic message on UDP", Message(0x8001, Bytes(6, 0)), {Nack(0x01)}},
      {"payload length 4096", Header(0x4001, 4096), {Nack(0x02)}},
      {"identification with a payload", Message(0x0001, {0}), {Nack(0x04)}},
      {"EID of 5 bytes", Message(0x0002, Bytes(5, 0)), {Nack(0x04)}},
      {"7-byte datagram", Bytes{0x02, 0xFD, 0x00, 0x01, 0x00, 0x00, 0x00}, {Nack(0x00)}},
      {"another entity's announcement", Identification(Bytes(17, 'Z'), 0x00), {Nack(0x03)}},
      {"two requests in one datagram",
       [] {
         Bytes two = Header(0x4001, 0);
         Bytes second = Header(0x4003, 0);
         two.insert(two.end(), second.begin(), second.end());
         return two;
       }(),
       {Nack(0x03), Message(0x4002, {1, 2, 0, 0, 0, 0x0F, 0xFF})}},
      {"header announces more than the datagram holds",
       [] {
         Bytes d = Header(0x0002, 6);
         d.insert(d.end(), {0, 0});
         return d;
       }(),
       {Nack(0x04)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.sent.clear();
    FromTester(c.datagram);
    Cycles(101);
    std::vector<Bytes> got;
    for (const Sent& s : g.sent) got.push_back(s.data);
    EXPECT_THAT(got, ElementsAreArray(c.answers));
    EXPECT_EQ(g.mode[kSoConAny], SOAD_SOCON_RECONNECT);
  }
}

TEST_F(DoIPTest, RequestDuringTheAnnouncementPhaseIsOutOfMemory) {
  Activate();
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  Rx(kRxConn0, Header(0x4001, 0));
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 1u);
  EXPECT_EQ(g.sent[0].pdu, kTxConn0);
  EXPECT_EQ(g.sent[0].data, Nack(0x03));
}

TEST_F(DoIPTest, DatagramsIgnoredUntilLineAddressAndConnection) {
  Rx(kRxAny, Header(0x4001, 0));  // not initialised is the only error before
  EXPECT_THAT(g.det, ElementsAre(std::make_pair(uint8{DOIP_SOADIFRXINDICATION_SID}, uint8{DOIP_E_ACTIVATION_LINE})));
  DoIP_ActivationLineSwitchActive();
  Cycles(1);
  Mode(kSoConAny, SOAD_SOCON_ONLINE);  // address not yet assigned
  Rx(kRxAny, Header(0x4001, 0));
  Rx(kRxAnnounce, Header(0x4001, 0));  // connection not active
  Cycles(5);
  EXPECT_TRUE(g.sent.empty());
  Rx(3, Header(0x4001, 0));  // a TCP connection's id
  EXPECT_EQ(g.det.back(), std::make_pair(uint8{DOIP_SOADIFRXINDICATION_SID}, uint8{DOIP_E_INVALID_PDU_SDU_ID}));
}

TEST_F(DoIPTest, TcpCallbacksRefuseAndCountConnections) {
  Activate();
  PduLengthType size = 0;
  PduInfoType info{};
  uint8 byte = 0;
  info.SduDataPtr = &byte;
  EXPECT_EQ(DoIP_SoAdTpStartOfReception(3, &info, 0, &size), BUFREQ_E_NOT_OK);
  EXPECT_EQ(DoIP_SoAdTpCopyRxData(3, &info, &size), BUFREQ_E_NOT_OK);
  EXPECT_EQ(DoIP_SoAdTpCopyTxData(4, &info, nullptr, &size), BUFREQ_E_NOT_OK);
  EXPECT_EQ(DoIP_TpTransmit(0, &info), E_NOT_OK);
  Mode(0, SOAD_SOCON_ONLINE);
  FromTester(Header(0x4001, 0));
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 1u);
  EXPECT_EQ(g.sent[0].data[10], 1u);  // one TCP connection open
  Mode(0, SOAD_SOCON_RECONNECT);
  EXPECT_EQ(DoIP_NumOfActiveTCPConnections, 0u);
}

TEST(DoIPVersion, VersionInfo) {
  Std_VersionInfoType v{};
  DoIP_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 173u);
  EXPECT_EQ(v.sw_major_version, 2u);
}

}  // namespace
